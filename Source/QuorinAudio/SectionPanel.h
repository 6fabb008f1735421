#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QuorinAudio
{
// A titled, translucent frame around a group of controls. It lies in front of them and
// lets every mouse click through, so it never needs to own what it frames.
class SectionPanel : public juce::Component
{
public:
    SectionPanel (const juce::String& sectionTitle, juce::Colour sectionAccent);
    ~SectionPanel() override;

    void paint (juce::Graphics&) override;

    juce::String title;
    juce::Colour accent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
} // namespace QuorinAudio
