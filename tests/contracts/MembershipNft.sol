// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IMembershipNodeToken {
    function transferFrom(address from, address to, uint256 value) external returns (bool);
}

// The NFT contract as the wallet calls it: an ERC-721 with a mint price in
// the coin, a stock, minting with the coin or the node token, and a level and
// mint time per token. Only the deployer sets prices, stock, levels and mint
// times, and gives tokens away (the profile's scripted state).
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
        require(IMembershipNodeToken(nodeToken).transferFrom(msg.sender, address(this), mintPriceBRVN), "NFT: no payment");
        return _mint(msg.sender, defaultUri);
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
