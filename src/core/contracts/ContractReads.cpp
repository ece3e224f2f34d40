/*
 * Makes one contract read, waits for its first output and converts it to the wanted type.
 * Contract, name and arguments are taken by value, so the suspended coroutine owns what it still
 * needs after the caller's objects are gone.
 */
#include "core/contracts/ContractReads.h"

namespace contract_reads {

QCoro::Task<BigInt> integer(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toInteger();
}

QCoro::Task<QString> text(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toString();
}

QCoro::Task<eth::Address> address(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return eth::Address::parse(answer.toString());
}

} // namespace contract_reads
