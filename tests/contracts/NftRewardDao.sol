// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IMemberNft {
    function ownerOf(uint256 tokenId) external view returns (address);
    function nftLevel(uint256 tokenId) external view returns (uint256);
}

interface IRewardToken {
    function transfer(address to, uint256 amount) external returns (bool);
}

// The NFT member reward DAO as the wallet calls it: per month key ("2024-3")
// a reward per NFT for levels 1, 2 and 3 in the coin and in BRVN, a claimed
// flag per month and token, and the claim, which pays the owner the rewards
// of its token's level (levels other than 1 and 2 are paid as level 3) and
// refuses a second claim of the same month, a claim by anyone but the owner
// and a month without rewards. Funded with coins (receive) and BRVN.
contract NftRewardDao {
    address public owner;
    IMemberNft public nft;
    IRewardToken public brvn;

    struct Rewards {
        uint256[3] coin;
        uint256[3] brvn;
        bool set;
    }

    mapping(string => Rewards) private rewards;
    mapping(string => bool) private unreadable;
    mapping(string => mapping(uint256 => bool)) public nftRewardClaims;

    constructor(address nft_, address brvn_) {
        owner = msg.sender;
        nft = IMemberNft(nft_);
        brvn = IRewardToken(brvn_);
    }

    receive() external payable {}

    modifier onlyOwner() {
        require(msg.sender == owner, "NftRewardDao: not the owner");
        _;
    }

    function setRewards(string calldata key, uint256[3] calldata coin, uint256[3] calldata brvnAmounts)
        external
        onlyOwner
    {
        rewards[key] = Rewards(coin, brvnAmounts, true);
    }

    // The level 1 coin reward of the month reverts from now on.
    function breakL1Reward(string calldata key) external onlyOwner {
        unreadable[key] = true;
    }

    function perL1NftReward(string calldata key) external view returns (uint256) {
        require(!unreadable[key], "NftRewardDao: unreadable");
        return rewards[key].coin[0];
    }

    function perL1NftRewardBRVN(string calldata key) external view returns (uint256) {
        return rewards[key].brvn[0];
    }

    function perL2NftReward(string calldata key) external view returns (uint256) {
        return rewards[key].coin[1];
    }

    function perL2NftRewardBRVN(string calldata key) external view returns (uint256) {
        return rewards[key].brvn[1];
    }

    function perL3NftReward(string calldata key) external view returns (uint256) {
        return rewards[key].coin[2];
    }

    function perL3NftRewardBRVN(string calldata key) external view returns (uint256) {
        return rewards[key].brvn[2];
    }

    function claimNftMemberReward(uint256 nftID, string calldata key) external {
        require(nft.ownerOf(nftID) == msg.sender, "NftRewardDao: not the owner of the NFT");
        require(rewards[key].set, "NftRewardDao: no rewards for this month");
        require(!nftRewardClaims[key][nftID], "NftRewardDao: already claimed");
        nftRewardClaims[key][nftID] = true;
        uint256 level = nft.nftLevel(nftID);
        uint256 slot = level == 1 ? 0 : (level == 2 ? 1 : 2);
        uint256 coin = rewards[key].coin[slot];
        uint256 tokens = rewards[key].brvn[slot];
        if (tokens > 0)
            require(brvn.transfer(msg.sender, tokens), "NftRewardDao: BRVN transfer failed");
        if (coin > 0) {
            (bool sent, ) = payable(msg.sender).call{value: coin}("");
            require(sent, "NftRewardDao: coin transfer failed");
        }
    }
}
