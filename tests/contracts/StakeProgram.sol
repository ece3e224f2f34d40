// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IStakeToken {
    function transferFrom(address from, address to, uint256 value) external returns (bool);
    function transfer(address to, uint256 value) external returns (bool);
}

// The token stake programme as the wallet calls it: plans of a duration, a
// monthly interest rate and a bonus (hundredths of a percent), stakes that
// lock the token, monthly interest claims every 30 days and the full
// withdrawal after the end. The deployer adds plans, sets how much the
// programme still accepts and may break one plan's read (for tests of a
// failing read). The interest is paid from the programme's own token balance.
contract StakeProgram {
    struct Plans {
        uint256 duration;
        uint256 interestRate;
        uint256 bonusRate;
        uint256 bonusMinimumInvest;
    }
    struct Stake {
        uint256 stakeID;
        uint256 amount;
        uint256 startTime;
        uint256 endTime;
        uint256 duration;
        uint256 lastInterestClaimTime;
        uint256 totalInterestWithdrawn;
        bool withdrawn;
        Plans planSelected;
    }

    uint256 private constant MONTH = 30 days;

    IStakeToken public immutable token;
    address public contractOwner;
    uint256 public lockedAmount;
    uint256 public totalRequiredAmount;
    uint256 public capacity = type(uint256).max;
    uint256 private lastId;
    Plans[] private plans;
    mapping(uint256 => bool) private brokenPlan;
    mapping(address => Stake[]) private userStakes;

    constructor(address stakeToken) {
        token = IStakeToken(stakeToken);
        contractOwner = msg.sender;
    }

    modifier onlyOwner() {
        require(msg.sender == contractOwner, "StakeProgram: not the owner");
        _;
    }

    function addPlan(uint256 duration, uint256 interestRate, uint256 bonusRate, uint256 bonusMinimumInvest)
        external
        onlyOwner
    {
        plans.push(Plans(duration, interestRate, bonusRate, bonusMinimumInvest));
    }

    function setCapacity(uint256 amount) external onlyOwner {
        capacity = amount;
    }

    function breakPlan(uint256 index) external onlyOwner {
        brokenPlan[index] = true;
    }

    function totalPlans() external view returns (uint256) {
        return plans.length;
    }

    function planList(uint256 index)
        external
        view
        returns (uint256 duration, uint256 interestRate, uint256 bonusRate, uint256 bonusMinimumInvest)
    {
        require(!brokenPlan[index], "StakeProgram: plan unavailable");
        Plans storage p = plans[index];
        return (p.duration, p.interestRate, p.bonusRate, p.bonusMinimumInvest);
    }

    // What a stake of `amount` under the plan pays besides its principal.
    function rewardOf(uint256 amount, Plans memory p) internal pure returns (uint256) {
        uint256 reward = (amount * p.interestRate * (p.duration / MONTH)) / 10000;
        if (p.bonusMinimumInvest > 0 && amount >= p.bonusMinimumInvest)
            reward += (amount * p.bonusRate) / 10000;
        return reward;
    }

    function checkStakeEnable(uint256 amount, uint256 planIndex) public view returns (bool, uint256) {
        if (amount == 0 || planIndex >= plans.length)
            return (false, 0);
        uint256 required = amount + rewardOf(amount, plans[planIndex]);
        return (lockedAmount + amount <= capacity, required);
    }

    function stake(uint256 amount, uint256 planIndex) external {
        (bool enabled, uint256 required) = checkStakeEnable(amount, planIndex);
        require(enabled, "StakeProgram: stake not available");
        require(token.transferFrom(msg.sender, address(this), amount), "StakeProgram: transfer failed");
        Plans memory p = plans[planIndex];
        lastId += 1;
        userStakes[msg.sender].push(
            Stake(lastId, amount, block.timestamp, block.timestamp + p.duration, p.duration, block.timestamp, 0, false, p));
        lockedAmount += amount;
        totalRequiredAmount += required;
    }

    function stakes(address user, uint256 index)
        external
        view
        returns (
            uint256 stakeID,
            uint256 amount,
            uint256 startTime,
            uint256 endTime,
            uint256 duration,
            uint256 lastInterestClaimTime,
            uint256 totalInterestWithdrawn,
            bool withdrawn,
            Plans memory planSelected
        )
    {
        Stake storage s = userStakes[user][index];
        return (s.stakeID, s.amount, s.startTime, s.endTime, s.duration, s.lastInterestClaimTime,
                s.totalInterestWithdrawn, s.withdrawn, s.planSelected);
    }

    function getStakes(address user) external view returns (Stake[] memory) {
        return userStakes[user];
    }

    function getTotalStakes(address user) external view returns (uint256) {
        return userStakes[user].length;
    }

    // Whole months since the last claim, up to the end, at the monthly rate.
    function monthsDue(Stake storage s) internal view returns (uint256) {
        if (s.withdrawn)
            return 0;
        uint256 until = block.timestamp < s.endTime ? block.timestamp : s.endTime;
        if (until <= s.lastInterestClaimTime)
            return 0;
        return (until - s.lastInterestClaimTime) / MONTH;
    }

    function getUnclaimedInterest(address addressUser, uint256 index) public view returns (uint256) {
        Stake storage s = userStakes[addressUser][index];
        return (s.amount * s.planSelected.interestRate * monthsDue(s)) / 10000;
    }

    function withdrawMonthlyInterest(uint256 index) external {
        Stake storage s = userStakes[msg.sender][index];
        require(!s.withdrawn, "StakeProgram: stake closed");
        uint256 months = monthsDue(s);
        require(months > 0, "StakeProgram: nothing to claim");
        uint256 interest = (s.amount * s.planSelected.interestRate * months) / 10000;
        s.lastInterestClaimTime += months * MONTH;
        s.totalInterestWithdrawn += interest;
        require(token.transfer(msg.sender, interest), "StakeProgram: transfer failed");
    }

    function withdraw(uint256 index) external {
        Stake storage s = userStakes[msg.sender][index];
        require(!s.withdrawn, "StakeProgram: stake closed");
        require(block.timestamp >= s.endTime, "StakeProgram: stake still running");
        uint256 interest = getUnclaimedInterest(msg.sender, index);
        uint256 bonus = 0;
        if (s.planSelected.bonusMinimumInvest > 0 && s.amount >= s.planSelected.bonusMinimumInvest)
            bonus = (s.amount * s.planSelected.bonusRate) / 10000;
        s.withdrawn = true;
        s.lastInterestClaimTime = s.endTime;
        s.totalInterestWithdrawn += interest + bonus;
        lockedAmount -= s.amount;
        require(token.transfer(msg.sender, s.amount + interest + bonus), "StakeProgram: transfer failed");
    }
}
