/*
 * Turns a knob's right-click menu into a change of its parameter. showMenu opens the menu without
 * blocking, menuChosen either resets the parameter or opens this field over the knob, and finish
 * applies or drops the typed text. Between openOver and finish, edited holds the parameter being
 * typed into. Each change runs inside session.perform and between a begin and an end gesture.
 */
#include "KnobValueEntry.h"

#include "QuorinAudio/Fonts.h"

#include <cmath>

namespace
{
// Sets a parameter from typed text as a host does, clamped and snapped to the parameter; text
// that is not a number leaves it as it was.
void setFromTypedText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto normalised = parameter.getValueForText (text);

    // Only a NaN from the parameter's own text conversion is refused; any other value is sent as
    // one gesture.
    if (std::isnan (normalised))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

KnobValueEntry::KnobValueEntry (EditSession& editSession) : session (editSession)
{
    setJustification (juce::Justification::centred);
    setFont (QuorinAudio::Fonts::value()); // its colours come from the editor's look
    setSelectAllWhenFocused (true);

    onReturnKey = [this] { finish (true); };
    onEscapeKey = [this] { finish (false); };
    onFocusLost = [this] { finish (false); };
}

void KnobValueEntry::showMenu (juce::Slider& knob, juce::RangedAudioParameter& parameter, juce::Component& menuParent)
{
    juce::PopupMenu menu;
    menu.addItem (typeValueItem, "Type a value...");
    menu.addItem (resetToDefaultItem, "Reset to default");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&knob).withParentComponent (&menuParent),
                        [safe = juce::Component::SafePointer<KnobValueEntry> (this), &knob, &parameter] (int item)
                        {
                            // The entry may be gone by the time a choice is made, so the choice is
                            // then dropped; the knob and parameter are held by reference and must
                            // outlive the menu.
                            if (safe != nullptr)
                                safe->menuChosen (knob, parameter, item);
                        });
}

void KnobValueEntry::menuChosen (juce::Slider& knob, juce::RangedAudioParameter& parameter, int item)
{
    // A dismissed menu gives 0, which matches neither item, so nothing happens.
    if (item == resetToDefaultItem)
    {
        session.perform ([&]
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (parameter.getDefaultValue());
            parameter.endChangeGesture();
        });
    }
    else if (item == typeValueItem)
    {
        openOver (knob, parameter);
    }
}

void KnobValueEntry::openOver (juce::Slider& knob, juce::RangedAudioParameter& parameter)
{
    edited = &parameter;
    setText (parameter.getCurrentValueAsText(), false);
    // The field is centred on the knob, 22 px high and at least 64 px wide: a 48 px knob gets a 64
    // px field, an 84 px knob an 84 px one.
    setBounds (knob.getBounds().withSizeKeepingCentre (juce::jmax (64, knob.getWidth()), 22));
    setVisible (true);
    // The text is selected after focus is taken, so the first key typed replaces the whole value.
    grabKeyboardFocus();
    selectAll();
}

void KnobValueEntry::finish (bool apply)
{
    // Hiding the field after Return can lose focus and call finish again; edited is null by then,
    // so that second call changes nothing.
    if (apply && edited != nullptr)
        session.perform ([&] { setFromTypedText (*edited, getText()); });

    edited = nullptr;
    setVisible (false);
}
