/*
 * Turns the two embedded font files into typefaces. Each getter builds its typeface on its first
 * call and returns the same pointer on every later call.
 */
#include "FontLoader.h"

#include <BinaryData.h>

namespace QuorinAudio::FontLoader
{
namespace
{
juce::Typeface::Ptr createTypeface (const char* data, int size)
{
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 takes the font bytes as a span of std::byte, while earlier versions take a raw
    // pointer and a size.
    return juce::Typeface::createSystemTypefaceFor (juce::Span<const std::byte> (reinterpret_cast<const std::byte*> (data), (size_t) size));
#else
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#endif
}
} // namespace

juce::Typeface::Ptr getDMSansTypeface()
{
    // As a function-local static, this parse runs only once, even if two threads make the first
    // call at the same time.
    static const juce::Typeface::Ptr typeface = createTypeface (BinaryData::DMSans_ttf, BinaryData::DMSans_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getInstrumentSansTypeface()
{
    static const juce::Typeface::Ptr typeface = createTypeface (BinaryData::InstrumentSans_ttf, BinaryData::InstrumentSans_ttfSize);
    return typeface;
}
} // namespace QuorinAudio::FontLoader
