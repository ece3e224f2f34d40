// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// The node contract's reads as the wallet calls them: key stocks of the Lite
// and Trial plans, the owner of each referral code and the plan of the key
// bound to each node wallet. Only the deployer (the node service) sets them,
// and sells keys.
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

    // A key the service sold: one key of its plan (1 Lite, 2 Trial) fewer
    // in stock, and the plan bound to the node wallet.
    function sellKey(address wallet, uint256 plan) external onlyOwner {
        if (plan == 1) {
            require(liteSlots > 0, "NodeKeys: no Lite key left");
            liteSlots -= 1;
        } else if (plan == 2) {
            require(trialSlots > 0, "NodeKeys: no Trial key left");
            trialSlots -= 1;
        } else {
            revert("NodeKeys: no such plan");
        }
        keyTypes[wallet] = plan;
    }
}
