// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

import "./ERC20Base.sol";

// A token that has no name(): reading it reverts, as for many early tokens.
contract NamelessToken is ERC20Base {
    string public symbol;
    uint8 public constant decimals = 18;

    constructor(string memory symbol_, uint256 initialSupply) {
        symbol = symbol_;
        _mint(msg.sender, initialSupply);
    }
}
