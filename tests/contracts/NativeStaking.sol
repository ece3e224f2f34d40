// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// The native-coin staking contract as the wallet calls it: every stake pays
// exactly the current stake amount (set by the deployer), any stake can be
// withdrawn by its owner at any time and returns the coin. lastPaid keeps
// what the newest stake carried, so tests see what was paid.
contract NativeStaking {
    struct UserStake {
        uint256 stakeID;
        address stakeAddress;
        uint256 stakeAmt;
        uint256 stakeStartTime;
        uint256 stakeStatus;
    }

    address public owner;
    uint256 public contractStartTime;
    uint256 public lastStakeID;
    uint256 public totalStakeAmount;
    uint256 public totalStakeCount;
    uint256 public lastPaid;
    uint256 private stakeAmount;
    mapping(uint256 => UserStake) public userStakes;
    mapping(address => uint256[]) private stakeIds;

    constructor(uint256 amount) {
        owner = msg.sender;
        stakeAmount = amount;
        contractStartTime = block.timestamp;
    }

    function setStakeAmount(uint256 amount) external {
        require(msg.sender == owner, "NativeStaking: not the owner");
        stakeAmount = amount;
    }

    function getCurrentStakeAmount() external view returns (uint256) {
        return stakeAmount;
    }

    function getUserAllStakes(address user) external view returns (uint256[] memory) {
        return stakeIds[user];
    }

    function stake() external payable {
        require(msg.value == stakeAmount, "NativeStaking: wrong stake amount");
        lastStakeID += 1;
        userStakes[lastStakeID] = UserStake(lastStakeID, msg.sender, msg.value, block.timestamp, 1);
        stakeIds[msg.sender].push(lastStakeID);
        totalStakeAmount += msg.value;
        totalStakeCount += 1;
        lastPaid = msg.value;
    }

    function withdraw(uint256 stakeID) external {
        UserStake storage s = userStakes[stakeID];
        require(s.stakeAddress == msg.sender, "NativeStaking: not your stake");
        require(s.stakeStatus == 1, "NativeStaking: stake closed");
        s.stakeStatus = 2;
        totalStakeAmount -= s.stakeAmt;
        totalStakeCount -= 1;
        (bool sent, ) = payable(msg.sender).call{value: s.stakeAmt}("");
        require(sent, "NativeStaking: payment failed");
    }
}
