#include "FontLoader.h"

#include <BinaryData.h>

namespace QuorinAudio::FontLoader
{
juce::Typeface::Ptr getDMSansTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSans_ttf, (size_t) BinaryData::DMSans_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getInstrumentSansTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::InstrumentSans_ttf, (size_t) BinaryData::InstrumentSans_ttfSize);
    return typeface;
}
} // namespace QuorinAudio::FontLoader
