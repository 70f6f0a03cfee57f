// The provisioning reply on any bytes, as it arrives: unscrambled with the request's key, parsed,
// turned into the engine's values and handed to an engine, and its balance address filled in.
#include "FakeEngine.h"
#include "FuzzSupport.h"
#include "account/BalanceQuery.h"
#include "enginesetup/EngineValues.h"
#include "provisioning/ProvisioningExchange.h"
#include "provisioning/ProvisioningReply.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sizes the key that follows it; the rest is the scrambled reply.
    if (size < 1 || size > size_t(ProvisioningExchange::maxReplyBytes) + 65)
        return 0;
    const size_t keySize = std::min<size_t>(1 + data[0] % 64, size - 1);
    const QByteArray key = Fuzz::bytes(data + 1, keySize);
    const QByteArray scrambled = Fuzz::bytes(data + 1 + keySize, size - 1 - keySize);
    const QByteArray reply = key.isEmpty() ? scrambled : ProvisioningExchange::scramble(scrambled, key);
    Fuzz::require(reply.size() == scrambled.size(), "unscrambling keeps the length");
    if (!key.isEmpty())
        Fuzz::require(ProvisioningExchange::scramble(reply, key) == scrambled, "scrambling undoes itself");

    const ProvisioningReply parsed = ProvisioningReply::parse(reply);
    const EngineValues values = EngineValues::fromReply(parsed);
    Fuzz::require(values.textKey.size() <= 99, "the text key is at most 99 bytes");
    FakeEngine engine;
    engine.load();
    configureEncryption(engine, values);
    registerAccount(engine, values, QStringLiteral("alice"), QStringLiteral("pw"));

    // The user's values cannot add a delimiter to the balance address, whatever the template.
    const QString balanceTemplate = parsed.value("balance");
    const QString filled = BalanceQuery::fillTemplate(balanceTemplate, QStringLiteral("a/b?c#d@e&f"),
                                                      QStringLiteral("p/q?r#s@t&u"), true);
    const QString plain =
        BalanceQuery::fillTemplate(balanceTemplate, QStringLiteral("abcdef"), QStringLiteral("pqrstu"), true);
    for (QChar delimiter : {u'/', u'?', u'#', u'@'})
        Fuzz::require(filled.count(delimiter) == plain.count(delimiter), "user values add no delimiter");
    return 0;
}
