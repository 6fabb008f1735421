#include "UntrustedXml.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace UntrustedXml
{
namespace
{
// Builds the framework's elements from expat's events. Text that is only white space is left
// out, as the framework's reader leaves it out.
struct TreeBuilder
{
    XML_Parser parser = nullptr;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    std::string text;

    void refuse() { XML_StopParser (parser, XML_FALSE); }

    void addPendingText()
    {
        if (! open.empty() && ! text.empty())
        {
            const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());

            if (content.containsNonWhitespaceChars())
                open.back()->addChildElement (juce::XmlElement::createTextElement (content));
        }

        text.clear();
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        if ((int) open.size() >= maximumDepth)
            return refuse();

        addPendingText();
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]));

        auto* added = element.get();

        if (open.empty())
            root = std::move (element);
        else
            open.back()->addChildElement (element.release());

        open.push_back (added);
    }

    void endElement()
    {
        addPendingText();
        open.pop_back();
    }
};

TreeBuilder& builderOf (void* userData) { return *static_cast<TreeBuilder*> (userData); }

void XMLCALL onStartElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    builderOf (userData).startElement (name, attributes);
}

void XMLCALL onEndElement (void* userData, const XML_Char*)
{
    builderOf (userData).endElement();
}

void XMLCALL onText (void* userData, const XML_Char* text, int length)
{
    builderOf (userData).text.append (text, (size_t) length);
}

// Nothing we write declares a document type, and without one no entity can be defined, so
// none can expand into more than the text holds.
void XMLCALL onDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    builderOf (userData).refuse();
}

// Nor does anything we write hold a processing instruction past the declaration. Such a
// document is no file of ours, and it is the kind that hangs the framework's own reader.
void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    builderOf (userData).refuse();
}

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t size)
{
    if (text == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return {};

    // Read as UTF-8 whatever the declaration says, as the framework reads what it wrote.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    TreeBuilder builder;
    builder.parser = parser.get();
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), onStartElement, onEndElement);
    XML_SetCharacterDataHandler (parser.get(), onText);
    XML_SetStartDoctypeDeclHandler (parser.get(), onDocumentType);
    XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);

    if (XML_Parse (parser.get(), text, (int) size, XML_TRUE) != XML_STATUS_OK)
        return {};

    return std::move (builder.root);
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    // The framework's tag for a block holding XML text.
    constexpr juce::uint32 xmlBlockTag = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != xmlBlockTag)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto length = juce::jmin (sizeInBytes - headerSize, declaredLength);

    if (length <= 0)
        return {};

    // The framework's reader stops at a terminating zero, so a text is what comes before one.
    const auto* end = static_cast<const char*> (std::memchr (text, 0, (size_t) length));
    return parse (text, end != nullptr ? (size_t) (end - text) : (size_t) length);
}
} // namespace UntrustedXml
