// The codec file on any bytes: the engine is told the defaults and at most two lists of 30 codecs.
#include "FakeEngine.h"
#include "FuzzSupport.h"
#include "settings/CodecPreferences.h"

namespace {

qsizetype codecCalls(FakeEngine& engine)
{
    return engine.callsNamed(QStringLiteral("dll_setCodecPriority")).size();
}

qsizetype defaultCount = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLogging();
    // Only the defaults reach the engine when there is no folder to read (the line about it is
    // printed once, here).
    FakeEngine defaults;
    defaults.load();
    applyCodecPreferences(defaults, DataFolder(QStringLiteral("/nonexistent/parent/Quarn")));
    defaultCount = codecCalls(defaults);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::store(codecFileName, Fuzz::bytes(data, size));
    FakeEngine engine;
    Fuzz::require(engine.load(), "the fake engine loads");
    applyCodecPreferences(engine, Fuzz::dataFolder());
    const qsizetype count = codecCalls(engine);
    Fuzz::require(count >= defaultCount, "the defaults are always given");
    Fuzz::require(count <= 2 * defaultCount + 2 * 30, "at most two lists of 30 besides the defaults");
    return 0;
}
