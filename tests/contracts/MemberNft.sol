// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// The NFT contract's member reads the reward screens make: the owner, level
// and mint time of each token. The deployer mints tokens to anyone (ids count
// up from 1, level 1, minted now) and may change a token's level and mint
// time. A token never minted has no owner; its level and mint time read 0.
contract MemberNft {
    address public contractOwner;
    uint256 public totalMinted;
    mapping(uint256 => address) private owners;
    mapping(uint256 => uint256) public nftLevel;
    mapping(uint256 => uint256) public nftMintTime;

    constructor() {
        contractOwner = msg.sender;
    }

    modifier onlyOwner() {
        require(msg.sender == contractOwner, "MemberNft: not the owner");
        _;
    }

    function mintTo(address to, string calldata) external onlyOwner returns (uint256) {
        uint256 tokenId = ++totalMinted;
        owners[tokenId] = to;
        nftLevel[tokenId] = 1;
        nftMintTime[tokenId] = block.timestamp;
        return tokenId;
    }

    function setNftLevel(uint256 tokenId, uint256 level) external onlyOwner {
        nftLevel[tokenId] = level;
    }

    function setNftMintTime(uint256 tokenId, uint256 time) external onlyOwner {
        nftMintTime[tokenId] = time;
    }

    function ownerOf(uint256 tokenId) external view returns (address) {
        address owner = owners[tokenId];
        require(owner != address(0), "MemberNft: no such token");
        return owner;
    }
}
