#pragma once
// Integer types for on-chain amounts: 256-bit end to end, never a double.
#include <boost/multiprecision/cpp_int.hpp>

using BigInt = boost::multiprecision::cpp_int; // signed, unbounded
using U256 = boost::multiprecision::uint256_t; // EVM word
