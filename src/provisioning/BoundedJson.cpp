/*
 * Parses JSON into a RapidJSON document through a depth-counting handler. The iterative Reader
 * sends each event to DepthLimit, which forwards it to the document's own handler and turns down a
 * start event that goes past the limit. parse() drives this through Document::Populate, which
 * installs the built value only when the generator returns true.
 */
#include "provisioning/BoundedJson.h"

namespace BoundedJson {
namespace {

// Hands every event to the document and ends the parse when the nesting grows too deep.
class DepthLimit
{
public:
    DepthLimit(rapidjson::Document& document, int maxDepth) : m_document(document), m_maxDepth(maxDepth) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndArray(count);
    }

private:
    // Counts before it checks. With maxDepth 32, the 32nd open bracket makes the depth 32 and
    // passes, while the 33rd makes it 33 and returns false, which ends the Reader with an error.
    bool enter() { return ++m_depth <= m_maxDepth; }

    rapidjson::Document& m_document;
    int m_maxDepth;
    int m_depth = 0;
};

} // namespace

bool parse(rapidjson::Document& document, const char* text, int maxDepth)
{
    bool parsed = false;
    // Populate returns the document rather than the outcome, so the result is captured here for
    // parse() to return.
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text);
        DepthLimit limit(target, maxDepth);
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, limit).IsError();
        return parsed;
    };
    // Cleared first, so a failed parse cannot leave the document's earlier value behind.
    document.SetNull();
    document.Populate(generate);
    if (!parsed)
        document.SetNull();
    return parsed;
}

} // namespace BoundedJson
