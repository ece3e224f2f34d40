// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

import "./ERC20Base.sol";

// An ERC-20 with 6 decimals, like the common dollar tokens.
contract SixDecimalToken is ERC20Base {
    string public name;
    string public symbol;
    uint8 public constant decimals = 6;

    constructor(string memory name_, string memory symbol_, uint256 initialSupply) {
        name = name_;
        symbol = symbol_;
        _mint(msg.sender, initialSupply);
    }
}
