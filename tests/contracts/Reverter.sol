// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// Every call fails, in each of the ways a node reports: a reason text (its
// own, or one it is given), a custom error, and a bare revert. Its ERC-20-shaped functions let token code
// meet a contract that refuses.
contract Reverter {
    error Refused(uint256 code, string reason);

    uint256 public counter;

    function failWithReason() external {
        counter += 1;
        revert("Reverter: refused");
    }

    function failWithError() external {
        counter += 1;
        revert Refused(7, "custom");
    }

    function failPlain() external {
        counter += 1;
        revert();
    }

    // Refuses with the reason it is given: words a node could say of itself
    // ("Mint limit exceeded", "Too many requests") are the contract's here.
    function refuseWith(string calldata reason) external pure {
        revert(reason);
    }

    function balanceOf(address) external pure returns (uint256) {
        revert("Reverter: no balance");
    }

    function transfer(address, uint256) external pure returns (bool) {
        revert("Reverter: transfer refused");
    }
}
