// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// The NFT contract's member reads the reward screens make: the owner, level
// and mint time of each token. Only the deployer sets them; a token nobody
// set answers with a revert, as the real contract does for a token that
// does not exist, and a hidden level reverts while the rest stays readable.
contract MemberNft {
    address public contractOwner;
    mapping(uint256 => address) private owners;
    mapping(uint256 => uint256) private levels;
    mapping(uint256 => uint256) private mintTimes;
    mapping(uint256 => bool) private levelHidden;

    constructor() {
        contractOwner = msg.sender;
    }

    modifier onlyOwner() {
        require(msg.sender == contractOwner, "MemberNft: not the owner");
        _;
    }

    modifier exists(uint256 tokenId) {
        require(owners[tokenId] != address(0), "MemberNft: no such token");
        _;
    }

    function setMember(uint256 tokenId, address owner, uint256 level, uint256 mintTime) external onlyOwner {
        owners[tokenId] = owner;
        levels[tokenId] = level;
        mintTimes[tokenId] = mintTime;
        levelHidden[tokenId] = false;
    }

    function hideLevel(uint256 tokenId) external onlyOwner {
        levelHidden[tokenId] = true;
    }

    function ownerOf(uint256 tokenId) external view exists(tokenId) returns (address) {
        return owners[tokenId];
    }

    function nftLevel(uint256 tokenId) external view exists(tokenId) returns (uint256) {
        require(!levelHidden[tokenId], "MemberNft: level unreadable");
        return levels[tokenId];
    }

    function nftMintTime(uint256 tokenId) external view exists(tokenId) returns (uint256) {
        return mintTimes[tokenId];
    }
}
