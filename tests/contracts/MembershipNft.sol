// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IMembershipNodeToken {
    function transferFrom(address from, address to, uint256 value) external returns (bool);
}

interface IMembershipRouter {
    function getAmountsIn(uint256 amountOut, address[] calldata path) external view returns (uint256[] memory amounts);
}

// The NFT contract as the wallet calls it: an ERC-721 with a mint price in
// the coin, a stock, minting with the coin or the node token, and a level and
// mint time per token. A node-token mint draws the router's quote of the
// coin price (the node token in for the price's worth of wrapped coin) once
// a router is set, else a fixed price. Only the deployer sets prices, stock,
// levels, mint times, pictures and the router, gives tokens away and writes
// forged logs (the profile's scripted state).
contract MembershipNft {
    string public name = "Brevane Membership";
    string public symbol = "BRVM";
    address public contractOwner;
    address public nodeToken;
    uint256 private mintPrice;
    uint256 public mintPriceBRVN;
    uint256 private stock;
    uint256 public totalMinted;
    string public defaultUri;
    address public router;
    address public wrappedCoin;

    mapping(uint256 => address) private owners;
    mapping(address => uint256) public balanceOf;
    mapping(uint256 => address) private approvals;
    mapping(uint256 => string) private uris;
    mapping(uint256 => uint256) public nftLevel;
    mapping(uint256 => uint256) public nftMintTime;

    event Transfer(address indexed from, address indexed to, uint256 indexed tokenId);
    event Approval(address indexed owner, address indexed approved, uint256 indexed tokenId);

    constructor(uint256 price, uint256 priceBRVN, uint256 stock_, address nodeToken_, string memory uri) {
        contractOwner = msg.sender;
        mintPrice = price;
        mintPriceBRVN = priceBRVN;
        stock = stock_;
        nodeToken = nodeToken_;
        defaultUri = uri;
    }

    modifier onlyOwner() {
        require(msg.sender == contractOwner, "NFT: not the owner");
        _;
    }

    function getMintPrice() external view returns (uint256) {
        return mintPrice;
    }

    function getNftStock() external view returns (uint256) {
        return stock;
    }

    function mintNFT() external payable returns (uint256) {
        require(msg.value == mintPrice, "NFT: wrong price");
        return _mint(msg.sender, defaultUri);
    }

    function mintNftByBRVN() external returns (uint256) {
        require(IMembershipNodeToken(nodeToken).transferFrom(msg.sender, address(this), brvnPrice()), "NFT: no payment");
        return _mint(msg.sender, defaultUri);
    }

    // What a node-token mint draws now.
    function brvnPrice() public view returns (uint256) {
        if (router == address(0))
            return mintPriceBRVN;
        address[] memory path = new address[](2);
        path[0] = nodeToken;
        path[1] = wrappedCoin;
        return IMembershipRouter(router).getAmountsIn(mintPrice, path)[0];
    }

    function ownerOf(uint256 tokenId) public view returns (address) {
        address owner = owners[tokenId];
        require(owner != address(0), "ERC721: invalid token ID");
        return owner;
    }

    function tokenURI(uint256 tokenId) external view returns (string memory) {
        ownerOf(tokenId);
        return uris[tokenId];
    }

    function approve(address to, uint256 tokenId) external {
        require(ownerOf(tokenId) == msg.sender, "ERC721: approve caller is not token owner");
        approvals[tokenId] = to;
        emit Approval(msg.sender, to, tokenId);
    }

    function getApproved(uint256 tokenId) external view returns (address) {
        ownerOf(tokenId);
        return approvals[tokenId];
    }

    function transferFrom(address from, address to, uint256 tokenId) external {
        address owner = ownerOf(tokenId);
        require(owner == from, "ERC721: transfer from incorrect owner");
        require(msg.sender == owner || approvals[tokenId] == msg.sender, "ERC721: caller is not token owner or approved");
        require(to != address(0), "ERC721: transfer to the zero address");
        delete approvals[tokenId];
        balanceOf[from] -= 1;
        balanceOf[to] += 1;
        owners[tokenId] = to;
        emit Transfer(from, to, tokenId);
    }

    // ---- scripted state (deployer only) ----
    function mintTo(address to, string calldata uri) external onlyOwner returns (uint256) {
        return _mint(to, uri);
    }

    function setMintPrice(uint256 price, uint256 priceBRVN) external onlyOwner {
        mintPrice = price;
        mintPriceBRVN = priceBRVN;
    }

    function setRouter(address router_, address wrappedCoin_) external onlyOwner {
        router = router_;
        wrappedCoin = wrappedCoin_;
    }

    function setTokenUri(uint256 tokenId, string calldata uri) external onlyOwner {
        ownerOf(tokenId);
        uris[tokenId] = uri;
    }

    // Logs under this contract's Transfer signature that are none of its
    // tokens: with `asTokens` ERC-721 shaped ones to `to` for ids never
    // minted, else ERC-20 shaped ones (three topics, the amount in the data).
    function forgeTransfers(address to, uint256 firstId, uint256 count, bool asTokens) external onlyOwner {
        bytes32 sig = keccak256("Transfer(address,address,uint256)");
        for (uint256 i = 0; i < count; i++) {
            uint256 id = firstId + i;
            if (asTokens) {
                assembly {
                    log4(0, 0, sig, 0, to, id)
                }
            } else {
                assembly {
                    mstore(0x00, id)
                    log3(0x00, 0x20, sig, 0, to)
                }
            }
        }
    }

    function setStock(uint256 stock_) external onlyOwner {
        stock = stock_;
    }

    function setNftLevel(uint256 tokenId, uint256 level) external onlyOwner {
        nftLevel[tokenId] = level;
    }

    function setNftMintTime(uint256 tokenId, uint256 time) external onlyOwner {
        nftMintTime[tokenId] = time;
    }

    function _mint(address to, string memory uri) private returns (uint256) {
        require(stock > 0, "NFT: sold out");
        stock -= 1;
        uint256 tokenId = ++totalMinted;
        owners[tokenId] = to;
        balanceOf[to] += 1;
        uris[tokenId] = uri;
        nftLevel[tokenId] = 1;
        nftMintTime[tokenId] = block.timestamp;
        emit Transfer(address(0), to, tokenId);
        return tokenId;
    }
}
