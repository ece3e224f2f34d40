/*
 * Builds a contract's creation code from its artifact and arguments and hands it to the chain to
 * deploy.
 */
#include "support/Deploy.h"

#include "core/abi/ContractAbi.h"
#include "support/Contracts.h"

namespace testing_support {

QString deployTestContract(const Ganache &chain, const QString &name, const ethabi::Value::List &args, int fromIndex)
{
    const ContractArtifact artifact = contractArtifact(name);
    const ethabi::ContractAbi abi = ethabi::ContractAbi::fromJson(artifact.abi);
    QByteArray init = artifact.bytecode;
    // Without a constructor in the ABI, args goes unused.
    if (abi.constructor())
        init += abi.constructor()->encodeArguments(args);
    return chain.deploy(init, fromIndex);
}

} // namespace testing_support
