// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// The node contract's reads as the wallet calls them: key stocks of the Lite
// and Trial plans, the owner of each referral code and the plan of the key
// bound to each node wallet. Only the deployer sets them.
contract NodeKeys {
    address public owner;
    uint256 private liteSlots;
    uint256 private trialSlots;
    mapping(string => address) public referCodeData;
    mapping(address => uint256) private keyTypes;

    constructor(uint256 lite, uint256 trial) {
        owner = msg.sender;
        liteSlots = lite;
        trialSlots = trial;
    }

    modifier onlyOwner() {
        require(msg.sender == owner, "NodeKeys: not the owner");
        _;
    }

    function getLiteKeySlots() external view returns (uint256) {
        return liteSlots;
    }

    function getTrialKeySlots() external view returns (uint256) {
        return trialSlots;
    }

    function getKeyType(address wallet) external view returns (uint256) {
        return keyTypes[wallet];
    }

    function setSlots(uint256 lite, uint256 trial) external onlyOwner {
        liteSlots = lite;
        trialSlots = trial;
    }

    function setReferOwner(string calldata code, address account) external onlyOwner {
        referCodeData[code] = account;
    }

    function setKeyType(address wallet, uint256 plan) external onlyOwner {
        keyTypes[wallet] = plan;
    }
}
