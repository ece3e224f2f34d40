// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

interface IERC20From {
    function transferFrom(address from, address to, uint256 value) external returns (bool);
}

// A bridge as the wallet calls it: a deposit must pay exactly the fee, names
// a resource whose handler takes the tokens, and counts a nonce per
// destination. The admin (the deployer) sets the fee and the resources.
contract TestBridge {
    uint8 public _domainID;
    uint128 public _fee;
    address public admin;
    mapping(bytes32 => address) public _resourceIDToHandlerAddress;
    mapping(uint8 => uint64) public _depositCounts;

    event Deposit(uint8 destinationDomainID, bytes32 resourceID, uint64 depositNonce, address indexed user, bytes data,
                  bytes handlerResponse);

    constructor(uint8 domainID, uint128 fee) {
        _domainID = domainID;
        _fee = fee;
        admin = msg.sender;
    }

    function adminChangeFee(uint128 newFee) external {
        require(msg.sender == admin, "sender is not admin");
        _fee = newFee;
    }

    function adminSetResource(address handlerAddress, bytes32 resourceID, address tokenAddress) external {
        require(msg.sender == admin, "sender is not admin");
        _resourceIDToHandlerAddress[resourceID] = handlerAddress;
        TestErc20Handler(handlerAddress).setResource(resourceID, tokenAddress);
    }

    function deposit(uint8 destinationDomainID, bytes32 resourceID, bytes calldata data) external payable {
        require(msg.value == _fee, "Incorrect fee supplied");
        address handler = _resourceIDToHandlerAddress[resourceID];
        require(handler != address(0), "resourceID not mapped to handler");
        uint64 depositNonce = ++_depositCounts[destinationDomainID];
        TestErc20Handler(handler).deposit(resourceID, msg.sender, data);
        emit Deposit(destinationDomainID, resourceID, depositNonce, msg.sender, data, "");
    }
}

// The bridge's ERC-20 handler: the spender the wallet approves. A deposit's
// data is the amount (32 bytes), the recipient's length (32 bytes) and the
// recipient; the handler takes the amount from the depositor and keeps what
// the last deposit named.
contract TestErc20Handler {
    address public bridge;
    mapping(bytes32 => address) public _resourceIDToTokenContractAddress;
    uint256 public lastAmount;
    bytes public lastRecipient;
    address public lastDepositor;

    constructor(address bridgeAddress) {
        bridge = bridgeAddress;
    }

    function setResource(bytes32 resourceID, address tokenAddress) external {
        require(msg.sender == bridge, "sender must be bridge contract");
        _resourceIDToTokenContractAddress[resourceID] = tokenAddress;
    }

    function deposit(bytes32 resourceID, address depositer, bytes calldata data) external {
        require(msg.sender == bridge, "sender must be bridge contract");
        require(data.length >= 64, "data too short");
        uint256 amount = abi.decode(data[0:32], (uint256));
        uint256 recipientLength = abi.decode(data[32:64], (uint256));
        require(data.length == 64 + recipientLength, "data length mismatch");
        address token = _resourceIDToTokenContractAddress[resourceID];
        require(token != address(0), "provided resourceID does not exist");
        lastAmount = amount;
        lastRecipient = data[64:];
        lastDepositor = depositer;
        require(IERC20From(token).transferFrom(depositer, address(this), amount), "transferFrom failed");
    }
}

// A token whose holder can never approve a spender: its approval is refused
// the way a paused token refuses it.
contract ClosedToken {
    mapping(address => uint256) public balanceOf;

    function mint(address to, uint256 value) external {
        balanceOf[to] += value;
    }

    function allowance(address, address) external pure returns (uint256) {
        return 0;
    }

    function approve(address, uint256) external pure returns (bool) {
        revert("ClosedToken: approvals are closed");
    }
}
