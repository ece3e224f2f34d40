// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IMarketNft {
    function ownerOf(uint256 tokenId) external view returns (address);
    function getApproved(uint256 tokenId) external view returns (address);
    function transferFrom(address from, address to, uint256 tokenId) external;
}

// The marketplace as the wallet calls it: fixed-price listings with ids from
// 1; the token stays with its seller (no escrow) until a buyer pays the exact
// price, which goes to the seller.
contract NftMarketplace {
    struct Listing {
        uint256 id;
        uint256 tokenId;
        address contractAddress;
        address seller;
        uint256 price;
        bool isActive;
    }

    mapping(uint256 => Listing) public listings;
    uint256 public listingCount;

    event NewListing(uint256 indexed tokenId, uint256 indexed listingId, address indexed seller);

    function listNFT(uint256 tokenId, uint256 price, address contractAddress) external {
        require(price > 0, "Market: price is zero");
        IMarketNft nft = IMarketNft(contractAddress);
        require(nft.ownerOf(tokenId) == msg.sender, "Market: not the owner");
        require(nft.getApproved(tokenId) == address(this), "Market: not approved");
        uint256 id = ++listingCount;
        listings[id] = Listing(id, tokenId, contractAddress, msg.sender, price, true);
        emit NewListing(tokenId, id, msg.sender);
    }

    function cancelListing(uint256 listingId) external {
        Listing storage listing = listings[listingId];
        require(listing.isActive, "Market: not active");
        require(listing.seller == msg.sender, "Market: not the seller");
        listing.isActive = false;
    }

    // A seller may change the price of an active listing (tests: a price that
    // changes while a buyer looks at it).
    function updatePrice(uint256 listingId, uint256 price) external {
        Listing storage listing = listings[listingId];
        require(listing.isActive, "Market: not active");
        require(listing.seller == msg.sender, "Market: not the seller");
        require(price > 0, "Market: price is zero");
        listing.price = price;
    }

    function buyNFT(uint256 listingId) external payable {
        Listing storage listing = listings[listingId];
        require(listing.isActive, "Market: not active");
        require(msg.value == listing.price, "Market: wrong price");
        require(msg.sender != listing.seller, "Market: own listing");
        listing.isActive = false;
        IMarketNft(listing.contractAddress).transferFrom(listing.seller, msg.sender, listing.tokenId);
        (bool paid, ) = payable(listing.seller).call{value: msg.value}("");
        require(paid, "Market: payment failed");
    }
}
