// Parsing of JSON ABIs, finding entries by name or signature, and events.
#include "AbiTestHelpers.h"

#include "core/abi/AbiCodec.h"
#include "core/abi/ContractAbi.h"
#include "core/crypto/Digest.h"

#include <QJsonDocument>

using namespace ethabi;
using namespace abi_test;

namespace {

// Entries in the forms compilers write, old ("constant") and new.
const char *kAbiJson = R"([
  {"type": "function", "name": "pay", "inputs": [{"name": "to", "type": "uint256"}], "outputs": [], "stateMutability": "nonpayable"},
  {"type": "function", "name": "pay", "inputs": [{"name": "to", "type": "address"}], "outputs": [], "stateMutability": "payable"},
  {"name": "total", "inputs": [], "outputs": [{"name": "", "type": "uint256"}], "constant": true},
  {"type": "function", "name": "put", "inputs": [
      {"name": "item", "type": "tuple", "internalType": "struct Item",
       "components": [{"name": "id", "type": "uint256"}, {"name": "tags", "type": "string[]"}]},
      {"name": "many", "type": "tuple[2][]", "components": [{"name": "flag", "type": "bool"}]}],
   "outputs": [], "stateMutability": "nonpayable"},
  {"type": "constructor", "inputs": [{"name": "supply", "type": "uint256"}], "stateMutability": "nonpayable"},
  {"type": "fallback", "stateMutability": "payable"},
  {"type": "receive", "stateMutability": "payable"},
  {"type": "error", "name": "Refused", "inputs": [{"name": "code", "type": "uint256"}, {"name": "reason", "type": "string"}]},
  {"type": "event", "name": "Transfer", "anonymous": false, "inputs": [
      {"name": "from", "type": "address", "indexed": true},
      {"name": "to", "type": "address", "indexed": true},
      {"name": "value", "type": "uint256", "indexed": false}]},
  {"type": "event", "name": "Stored", "anonymous": false, "inputs": [
      {"name": "id", "type": "uint256", "indexed": true},
      {"name": "label", "type": "string", "indexed": true},
      {"name": "owner", "type": "address", "indexed": false},
      {"name": "note", "type": "string", "indexed": false}]}
])";

// Written in lower case because decodeLog's answer is compared with this text as it stands. The
// same 20 bytes close the first indexed topic of the log in DecodesEventLogs.
const char *kFrom = "0x9858effd232b4033e47d90003d41ec34ecaeda94";
const char *kTo = "0x1111111111111111111111111111111111111111";

} // namespace

TEST(ContractAbi, FindsEntriesByNameOrSignatureNeverByPosition)
{
    const ContractAbi abi = ContractAbi::fromJson(QByteArray(kAbiJson));
    // The four are both pay overloads, total and put; total counts although its entry has no type.
    // The constructor, fallback, receive and error entries stay out of this number and are reached
    // through their own accessors.
    EXPECT_EQ(abi.functions().size(), 4u);
    EXPECT_EQ(abi.events().size(), 2u);
    ASSERT_TRUE(abi.constructor().has_value());
    EXPECT_EQ(abi.constructor()->inputs.front().type.canonical(), QStringLiteral("uint256"));
    EXPECT_TRUE(abi.hasFallback());
    EXPECT_TRUE(abi.hasReceive());

    // The overloaded name needs its signature; spaces and aliases are fine.
    EXPECT_TRUE(abi.hasFunction(QStringLiteral("pay")));
    // Taking the first match would pick an overload by its place in the JSON, and the two have
    // different selectors. The refusal lists the candidates, here in the order of the entries, so
    // the caller can copy one.
    EXPECT_TRUE(errorOf([&] {
                    abi.function(QStringLiteral("pay"));
                }).contains(QStringLiteral("overloaded; choose one of pay(uint256), pay(address)")));
    // The signature is brought to canonical form before the search: the spaces go and uint becomes
    // uint256, so this finds the first overload.
    EXPECT_EQ(abi.function(QStringLiteral("pay( uint )")).inputs.front().type.canonical(), QStringLiteral("uint256"));
    EXPECT_EQ(abi.function(QStringLiteral("pay(address)")).stateMutability, QStringLiteral("payable"));

    // An entry without "type" is a function; "constant" means view.
    EXPECT_TRUE(abi.function(QStringLiteral("total")).isReadOnly());
    // Struct and component names do not enter a signature. A tuple turns into its members in
    // parentheses and keeps its array suffix, so tuple[2][] with one bool becomes (bool)[2][]. The
    // selector is hashed from this text, so one wrong character would address another function.
    EXPECT_EQ(abi.function(QStringLiteral("put")).signature(), QStringLiteral("put((uint256,string[]),(bool)[2][])"));

    EXPECT_FALSE(abi.hasFunction(QStringLiteral("missing")));
    // A known name is not enough when a signature is given: neither overload takes uint8. The
    // unfinished "pay(" on the next line must answer false too, not throw a parse error.
    EXPECT_FALSE(abi.hasFunction(QStringLiteral("pay(uint8)")));
    EXPECT_FALSE(abi.hasFunction(QStringLiteral("pay(")));
    EXPECT_TRUE(
        errorOf([&] { abi.function(QStringLiteral("missing")); }).contains(QStringLiteral("no function \"missing\"")));
    EXPECT_THROW(abi.event(QStringLiteral("Approval")), AbiError);
}

TEST(ContractAbi, RefusesMalformedAbis)
{
    // Pairs of an ABI text and a fragment of the message it must cause. Checking the message, not
    // just the throw, shows that the text was refused for the intended reason. The order runs from
    // the document as a whole down to a parameter and the kind of entry.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"{}", "not a JSON array"},
        {"[", "not valid JSON"},
        {"[1]", "not an object"},
        {R"([{"type": "function", "inputs": []}])", "without a name"},
        {R"([{"type": "function", "name": "f", "inputs": [{"name": "a"}]}])", "without a type"},
        {R"([{"type": "function", "name": "f", "inputs": [{"name": "a", "type": "tuple"}]}])", "without components"},
        {R"([{"type": "function", "name": "f", "inputs": [{"name": "a", "type": "uint7"}]}])", "invalid ABI type size"},
        {R"([{"type": "method", "name": "f"}])", "unknown ABI entry type"},
    };
    for (const auto &[json, expected] : cases) {
        // The init-capture gives json a name of its own because C++17 does not let a lambda
        // capture a structured binding directly.
        const QString message = errorOf([&json = json] { ContractAbi::fromJson(QByteArray(json)); });
        EXPECT_TRUE(message.contains(QString::fromLatin1(expected))) << json << " -> " << message.toStdString();
    }
    // A path that cannot be read ends in the same exception type as bad JSON, so callers need one
    // handler for both.
    EXPECT_THROW(ContractAbi::fromFile(QStringLiteral(":/no/such.abi.json")), AbiError);
}

TEST(ContractAbi, CallsAndAnswersGoThroughTheChosenFunction)
{
    const ContractAbi abi = ContractAbi::fromJson(QByteArray(kAbiJson));
    const Function &put = abi.function(QStringLiteral("put"));
    // Two arguments: item is {3, ["red", "blue"]}, and many is an array with one element, itself a
    // pair of one-bool tuples. The explicit Value keeps that single element nested; a list braced
    // around one list could otherwise be taken as a copy of it and lose a level.
    const Value::List args = {Value::List{3, Value::List{"red", "blue"}},
                              Value::List{Value(Value::List{Value::List{true}, Value::List{false}})}};
    const QByteArray call = put.encodeCall(args);
    // Call data is the four-byte selector followed by the encoded arguments, which is why mid(4)
    // below yields the arguments alone.
    EXPECT_EQ(call.left(4), put.selector());
    EXPECT_EQ(put.decodeCall(call), args);
    EXPECT_TRUE(errorOf([&] {
                    put.decodeCall(abi.function(QStringLiteral("total")).selector() + call.mid(4));
                }).contains(QStringLiteral("does not match")));
    // One argument is given where put takes two. The error starts with the full signature, so a
    // message seen far from the call still tells which function was meant.
    EXPECT_TRUE(errorOf([&] { put.encodeCall({1}); }).startsWith(QStringLiteral("put((uint256,string[]),(bool)[2][]): ")));

    const Function &total = abi.function(QStringLiteral("total"));
    // One 32-byte word holds the answer: 0x3e8 is 3 * 256 + 14 * 16 + 8 = 1000.
    EXPECT_EQ(total.decodeOutput(bytes("00000000000000000000000000000000000000000000000000000000000003e8")),
              Value::List{1000});
    // An address without code answers "0x": a clear refusal, not a zero.
    EXPECT_TRUE(errorOf([&] { total.decodeOutput(QByteArray()); }).contains(QStringLiteral("empty answer")));

    // Constructor arguments are encoded without a selector.
    EXPECT_EQ(hex(abi.constructor()->encodeArguments({1})),
              QStringLiteral("0000000000000000000000000000000000000000000000000000000000000001"));

    // Revert data of a custom error.
    const ErrorDef &refused = abi.error(QStringLiteral("Refused"));
    // Revert data has the layout of call data, with the selector taken from the error's own
    // signature, so it can be put together here from the selector and the encoded inputs.
    const QByteArray revert = refused.selector() + encode(typesOf(refused.inputs), {7, "custom"});
    EXPECT_EQ(refused.decodeRevert(revert), (Value::List{7, "custom"}));
}

TEST(ContractAbi, DecodesEventLogs)
{
    const ContractAbi abi = ContractAbi::fromJson(QByteArray(kAbiJson));
    const Event &transfer = abi.event(QStringLiteral("Transfer"));

    // A log exactly as a node reports it.
    const QJsonObject json = QJsonDocument::fromJson(R"({
        "address": "0x5fbdb2315678afecb367f032d93f642f64180aa3",
        "topics": ["0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef",
                   "0x0000000000000000000000009858effd232b4033e47d90003d41ec34ecaeda94",
                   "0x0000000000000000000000001111111111111111111111111111111111111111"],
        "data": "0x0000000000000000000000000000000000000000000000000de0b6b3a7640000"})")
                                 .object();
    const Log log = Log::fromJson(json);
    // The values come back in the order the event declares them, whether they were in topics or in
    // data. The data word 0x0de0b6b3a7640000 is 10^18.
    EXPECT_EQ(transfer.decodeLog(log), (Value::List{kFrom, kTo, BigInt("1000000000000000000")}));

    // Filter topics are built the same way, and may stop early.
    EXPECT_EQ(transfer.topics({kFrom, kTo}), log.topics);
    // One value gives two topics, the event's hash and the sender; the recipient is left open, so
    // a filter made of them matches transfers to anyone.
    EXPECT_EQ(transfer.topics({kFrom}), log.topics.mid(0, 2));
    // Transfer has two indexed parameters. A third value has no topic to go into, as value travels
    // in data.
    EXPECT_THROW(transfer.topics({kFrom, kTo, kTo}), AbiError);

    // Indexed strings are only their hash; the others decode from data.
    const Event &stored = abi.event(QStringLiteral("Stored"));
    // The topics are the event's hash, the number 5 as a padded word and the bare hash of the
    // label. The data holds just the parameters that are not indexed, inputs 2 and 3, encoded
    // together as one argument list.
    const Log storedLog{{stored.topic0(), encode({Type::parse(QStringLiteral("uint256"))}, {5}), crypto::keccak256("five")},
                        encode(typesOf({stored.inputs[2], stored.inputs[3]}), {kTo, "a note"})};
    EXPECT_EQ(stored.topics({5, "five"}), storedLog.topics);
    // Topics and data are merged back into declaration order. The label stays a hash, since the
    // text cannot be recovered from it.
    EXPECT_EQ(stored.decodeLog(storedLog), (Value::List{5, crypto::keccak256("five"), kTo, "a note"}));
    // Indexed arrays hash their items padded in place.
    EXPECT_EQ(topicFor(Type::parse(QStringLiteral("uint8[]")), Value::List{1, 2}),
              crypto::keccak256(encode(Type::parse(QStringLiteral("(uint8,uint8)")).members(), {1, 2})));

    // Logs that do not belong to the event, or are damaged, are refused.
    Log other = log;
    // The shape is still that of a Transfer log; the first topic alone tells that it belongs to
    // another event.
    other.topics[0] = abi.event(QStringLiteral("Stored")).topic0();
    Log missing = log;
    // Leaves the event's hash and the sender, hence "2 topics, expected 3": the hash is counted as
    // well.
    missing.topics.removeLast();
    Log shortData = log;
    // Leaves 31 bytes, one short of the single word that the amount needs.
    shortData.data.chop(1);
    Log dirtyTopic = log;
    // An address fills the last 20 bytes of its 32-byte topic and the 12 before it must be zero.
    // Setting the very first byte has to cause an error, not be cut away silently.
    dirtyTopic.topics[1][0] = 1;
    const std::vector<std::pair<Log, const char *>> bad = {
        {other, "log is of another event"},
        {missing, "log has 2 topics, expected 3"},
        {shortData, "data too short"},
        {dirtyTopic, "non-zero high bytes"},
    };
    for (const auto &[damaged, expected] : bad) {
        const QString message = errorOf([&, &damaged = damaged] { transfer.decodeLog(damaged); });
        EXPECT_TRUE(message.contains(QString::fromLatin1(expected))) << message.toStdString();
    }
    // In turn: topics given as text instead of a list, a topic of one byte, data with an odd
    // number of hex digits, and no data at all. They are refused while the JSON is read, before an
    // event is involved.
    for (const char *badLog : {R"({"topics": "0x", "data": "0x"})", R"({"topics": ["0x12"], "data": "0x"})",
                               R"({"topics": [], "data": "0xabc"})", R"({"topics": []})"})
        EXPECT_THROW(Log::fromJson(QJsonDocument::fromJson(badLog).object()), AbiError) << badLog;
}
