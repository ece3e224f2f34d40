// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

import "./ERC20Base.sol";

// Wraps the native coin one to one: deposit() mints for the value sent,
// withdraw(wad) burns and pays the coin back.
contract WrappedCoin is ERC20Base {
    string public name = "Wrapped BRV";
    string public symbol = "WBRV";
    uint8 public constant decimals = 18;

    event Deposit(address indexed dst, uint256 wad);
    event Withdrawal(address indexed src, uint256 wad);

    receive() external payable {
        deposit();
    }

    function deposit() public payable {
        _mint(msg.sender, msg.value);
        emit Deposit(msg.sender, msg.value);
    }

    function withdraw(uint256 wad) external {
        _burn(msg.sender, wad);
        emit Withdrawal(msg.sender, wad);
        (bool ok, ) = payable(msg.sender).call{value: wad}("");
        require(ok, "WrappedCoin: payout failed");
    }
}
