#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML that comes from outside the plug-in: preset files, a host's state blocks, the user's
// settings file. The framework's own reader can loop forever on some malformed documents, so
// these are read with expat, a small reader that is fuzzed continuously, and handed on as the
// framework's elements. Runs on the message thread or in an offline program, never on the
// audio thread.
namespace UntrustedXml
{
    // The document a text holds: whole UTF-8, well-formed, without a document type declaration
    // or processing instructions, and no deeper than maximumDepth. Nothing for anything else.
    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t size);

    // The document inside a state block written by AudioProcessor::copyXmlToBinary: an 8-byte
    // header (a tag and the text's length) and the text. Nothing for a block of another kind.
    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    // Far deeper than anything we write, shallow enough that destroying the elements, which
    // recurses, stays well inside any thread's stack.
    constexpr int maximumDepth = 64;
}
