// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.20;

// Echoes tuples, dynamic arrays and odd-sized integers back, so encoder and
// decoder can be checked against a real EVM.
contract CodecProbe {
    struct Item {
        uint256 id;
        address owner;
        string label;
    }

    struct Bundle {
        Item item;
        uint32[] amounts;
        bytes3[2] codes;
    }

    address[] private holders;
    string private title;
    uint256 private total;

    event Stored(uint256 indexed id, string indexed label, address owner, string note);

    constructor() {
        holders.push(address(0x1111111111111111111111111111111111111111));
        holders.push(address(0x2222222222222222222222222222222222222222));
        title = "probe";
        total = 42;
    }

    function describe() external view returns (uint256, address[] memory, string memory) {
        return (total, holders, title);
    }

    function echoItem(Item calldata item) external pure returns (Item memory) {
        return item;
    }

    function echoBundle(Bundle calldata bundle) external pure returns (Bundle memory) {
        return bundle;
    }

    function echoNested(uint256[][] calldata numbers, string[] calldata words)
        external
        pure
        returns (uint256[][] memory, string[] memory)
    {
        return (numbers, words);
    }

    function echoSigned(int8 small, int256 big) external pure returns (int8, int256) {
        return (small, big);
    }

    function echoBytes(bytes calldata data, bytes32 word) external pure returns (bytes memory, bytes32) {
        return (data, word);
    }

    function sum(uint256[] calldata values) external pure returns (uint256 result) {
        for (uint256 i = 0; i < values.length; i++) result += values[i];
    }

    function store(Item calldata item, string calldata note) external {
        emit Stored(item.id, item.label, item.owner, note);
    }
}
