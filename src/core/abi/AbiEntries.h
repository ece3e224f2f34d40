#pragma once
// The entries of a JSON ABI: functions (and the constructor), events and
// custom errors, each able to encode and decode its own data.
#include "core/abi/AbiType.h"
#include "core/abi/AbiValue.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <vector>

namespace ethabi {

struct Param
{
    QString name;
    Type type;
    bool indexed = false; // events only

    static Param fromJson(const QJsonObject &json);
};

std::vector<Type> typesOf(const std::vector<Param> &params);

// "name(type1,type2)" with canonical types.
QString signatureOf(const QString &name, const std::vector<Param> &params);

struct Function
{
    QString name;
    std::vector<Param> inputs;
    std::vector<Param> outputs;
    QString stateMutability; // "pure", "view", "nonpayable" or "payable"

    static Function fromJson(const QJsonObject &json);

    QString signature() const;
    QByteArray selector() const; // first 4 bytes of the signature's Keccak-256
    bool isReadOnly() const;     // pure or view

    // Selector followed by the encoded arguments.
    QByteArray encodeCall(const Value::List &args) const;
    // Encoded arguments only (constructor arguments follow the bytecode).
    QByteArray encodeArguments(const Value::List &args) const;
    // Decodes call data (selector included) back into the arguments.
    Value::List decodeCall(const QByteArray &callData) const;
    // Decodes the answer of a call into the outputs.
    Value::List decodeOutput(const QByteArray &data) const;
};

struct ErrorDef
{
    QString name;
    std::vector<Param> inputs;

    static ErrorDef fromJson(const QJsonObject &json);

    QString signature() const;
    QByteArray selector() const;
    // Decodes revert data (selector included) into the error's arguments.
    Value::List decodeRevert(const QByteArray &revertData) const;
};

// A log as a node reports it: topics (32 bytes each) and data.
struct Log
{
    QList<QByteArray> topics;
    QByteArray data;

    // Reads {"topics": ["0x..", ..], "data": "0x.."}.
    static Log fromJson(const QJsonObject &json);
};

struct Event
{
    QString name;
    std::vector<Param> inputs;
    bool anonymous = false;

    static Event fromJson(const QJsonObject &json);

    QString signature() const;
    QByteArray topic0() const; // Keccak-256 of the signature

    // Topics to filter on: topic0 (unless anonymous), then the topics of the
    // given leading indexed values, in declaration order.
    QList<QByteArray> topics(const Value::List &indexedValues = {}) const;

    // Decodes a log of this event into its inputs in declaration order.
    // Indexed bytes, strings, arrays and tuples come back as their 32-byte
    // topic (the hash), since the log does not hold the value itself.
    Value::List decodeLog(const Log &log) const;
};

} // namespace ethabi
