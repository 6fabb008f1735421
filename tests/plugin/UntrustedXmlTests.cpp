/*
 * Checks that the hardened XML reader refuses documents that could hang, crash or exhaust a
 * reader, yet reads the plugin's own documents exactly as juce::parseXML does. One shared list of
 * hostile documents goes to every entry point: as raw text, wrapped in a state block for
 * setStateInformation, and to PresetDocument::parse. The last test runs the renderer as a separate
 * process and expects a one-line refusal and no output file.
 */
#include "../tools/RendererRun.h"
#include "settings/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFolder.h"
#include "Processing.h"
#include "settings/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = ParameterLayout::IDs;

juce::String fixture (const char* name)
{
    return juce::File (NORVANE_STATE_FIXTURES).getChildFile (name).loadFileAsString();
}

// Frames any text the way a saved state is framed: the tag, the declared length, the text and a
// trailing zero byte, so hostile text sits behind a header that passes the framing check.
juce::MemoryBlock stateBlockHolding (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The declared length counts UTF-8 bytes, not characters, so text holding multi-byte
    // characters is still framed to its full extent.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    // The byte count is passed explicitly, so the reader's input ends where the text ends.
    return UntrustedXml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The deepest document we read: far deeper than anything we write, shallow enough that freeing
// its elements, which recurses, stays well inside any thread's stack.
constexpr int deepestReadable = 64;

// A whole document whose innermost element lies this many levels down, the root counted.
juce::String closedDocumentOfDepth (int depth)
{
    // The root counts as one level, hence depth - 1 inner elements; depth 3 gives
    // <Parameters><a><a></a></a></Parameters>.
    return "<Parameters>" + juce::String::repeatedString ("<a>", depth - 1)
           + juce::String::repeatedString ("</a>", depth - 1) + "</Parameters>";
}

struct HostileDocument
{
    // Label shown through SCOPED_TRACE when a case fails.
    const char* what;
    juce::String text;
};

// Documents from outside that no reader of ours may hang, crash or take in.
std::vector<HostileDocument> hostileDocuments()
{
    const juce::String preset = R"(<Parameters presetName="X"><PARAM id="warmth" value="35.0"/></Parameters>)";
    // Each entity refers to the one before it ten times, so a reader that expands entities
    // multiplies the attribute's text tenfold at every level.
    const auto billionLaughs = juce::String ("<!DOCTYPE Parameters [<!ENTITY a \"aaaaaaaaaa\">")
                               + "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                               + "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                               + R"(<Parameters presetName="&e;"><PARAM id="warmth" value="35.0"/></Parameters>)";

    // Most entries are variants of one valid preset, so a refusal can only come from the single
    // flaw that each one adds.
    return {
        { "a processing instruction followed by text", fixture ("processing-instruction-before-text.xml") },
        { "entities that expand a billionfold", billionLaughs },
        { "a hundred thousand nested elements", "<Parameters>" + juce::String::repeatedString ("<a>", 100000) },
        { "a closed document a hundred thousand levels deep", closedDocumentOfDepth (100000) },
        { "a closed document one level deeper than we read", closedDocumentOfDepth (deepestReadable + 1) },
        { "a document cut short", preset.dropLastCharacters (20) },
        { "a second root", preset + preset },
        { "text ending inside a character", preset + juce::String::fromUTF8 ("\xc3") },
        { "bytes that are not UTF-8", preset.replace ("X", juce::String::fromUTF8 ("\xff\xfe")) },
    };
}
} // namespace

TEST (UntrustedXml, RefusesWhatCouldHangOrExhaustAReader)
{
    for (const auto& document : hostileDocuments())
    {
        SCOPED_TRACE (document.what);
        EXPECT_EQ (parseText (document.text), nullptr);
    }

    // Raw bytes go straight to the reader without passing through juce::String; sizeof - 1 leaves
    // the array's terminating zero out of the length.
    const char notUtf8[] = "<Parameters presetName=\"\xff\"/>";
    EXPECT_EQ (UntrustedXml::parse (notUtf8, sizeof (notUtf8) - 1), nullptr);
}

// What we write must read back exactly as the framework's own reader reads it.
TEST (UntrustedXml, ReadsOurDocumentsAsTheFrameworkDoes)
{
    juce::MemoryBlock session;
    ASSERT_TRUE (juce::File (NORVANE_STATE_FIXTURES).getChildFile ("session-1.0.0.state").loadFileAsData (session));
    const auto sessionXml = UntrustedXml::parseStateBlock (session.getData(), (int) session.getSize());
    ASSERT_NE (sessionXml, nullptr);
    // The 1.0.0 session fixture must yield a tree equal to the one the framework's binary reader
    // gives.
    EXPECT_TRUE (sessionXml->isEquivalentTo (juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize()).get(), false));

    // The first document mixes escapes, a character reference, whitespace between elements, a
    // comment and CDATA; the second sits exactly at deepestReadable, one level short of the
    // refused case.
    juce::StringArray documents { R"(<a x="1 &amp; 2 &lt; &#x33;"><b>text &amp; more</b>  <c/><!-- note --><![CDATA[<raw>]]></a>)",
                                  closedDocumentOfDepth (deepestReadable) };

    for (const auto& preset : factoryPresets)
        documents.add (factoryPresetDocument (preset)->toString());

    for (const auto& text : documents)
    {
        SCOPED_TRACE (text);
        const auto ours = parseText (text);
        const auto framework = juce::parseXML (text);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (framework, nullptr);
        // Passing false to isEquivalentTo makes attribute order count; comparing toString also
        // catches any difference in text content.
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
        EXPECT_EQ (ours->toString(), framework->toString());
    }
}

TEST (UntrustedXml, StateBlockIsReadOnlyWithItsTagAndUpToItsLength)
{
    const juce::String text = R"(<Parameters><PARAM id="warmth" value="35.0"/></Parameters>)";
    auto block = stateBlockHolding (text);
    EXPECT_NE (UntrustedXml::parseStateBlock (block.getData(), (int) block.getSize()), nullptr);

    auto wrongTag = block;
    // Zeroing the first byte breaks the tag, so the block must be refused even though its text is
    // valid.
    wrongTag[0] = 0;
    EXPECT_EQ (UntrustedXml::parseStateBlock (wrongTag.getData(), (int) wrongTag.getSize()), nullptr);

    auto shorter = block;
    // Ten bytes fewer leaves less text than the declared length.
    shorter.setSize (block.getSize() - 10);
    EXPECT_EQ (UntrustedXml::parseStateBlock (shorter.getData(), (int) shorter.getSize()), nullptr);

    EXPECT_EQ (UntrustedXml::parseStateBlock (nullptr, 0), nullptr);
    // Eight bytes hold the tag and the length but no text.
    EXPECT_EQ (UntrustedXml::parseStateBlock (block.getData(), 8), nullptr);
}

TEST (UntrustedXml, HostileStateBlockOrPresetLeavesTheSettingsAsTheyWere)
{
    for (const auto& document : hostileDocuments())
    {
        SCOPED_TRACE (document.what);
        NorvaneProcessor processor;
        // Non-default values, so any change a hostile document makes would show up.
        TestSupport::setParameter (processor, IDs::warmth, 12.0f);
        TestSupport::setParameter (processor, IDs::oversampling, 1.0f);

        const auto block = stateBlockHolding (document.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        std::unique_ptr<juce::XmlElement> preset;
        const auto result = PresetDocument::parse (document.text.toRawUTF8(), document.text.getNumBytesAsUTF8(), preset);

        // Both the preset path and the state path refuse with the same message, and no partial
        // tree is returned.
        EXPECT_EQ (result.getErrorMessage(), "not a Norvane preset");
        EXPECT_EQ (preset, nullptr);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (IDs::warmth)->load(), 12.0f);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (IDs::oversampling)->load(), 1.0f);
    }
}

using UntrustedXmlRender = RendererRun::RendererTest;

TEST_F (UntrustedXmlRender, RendererRefusesAHostilePresetInOneLine)
{
    const auto in = writeWav ("in.wav", TestSupport::testSignal (2, 1000, 44100.0), 44100.0);
    const auto deep = folder.getChildFile ("deep.xml");
    ASSERT_TRUE (deep.replaceWithText (closedDocumentOfDepth (100000)));

    for (const auto& preset : { juce::File (NORVANE_STATE_FIXTURES).getChildFile ("processing-instruction-before-text.xml"), deep })
    {
        SCOPED_TRACE (preset.getFileName());
        const auto result = RendererRun::runRenderer ({ in.getFullPathName(), path ("out.wav"), "--preset", preset.getFullPathName() });

        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.startsWith ("norvane-render: cannot read \"" + preset.getFileName() + "\": not a Norvane preset")) << result.output;
        // After trimming, the output must hold no newline: the refusal is reported on a single
        // line.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line";
        // A refused preset must stop the render before any output file is created.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}
