/*
 * Drives the preset strip: previous and next step through the preset list, and a click on the name
 * opens a menu of factory presets, user presets in folder submenus, Save As, Delete and Show
 * Folder. The list is read again from the preset folder before each menu, step and result, so
 * files changed outside appear. Loads run inside session.perform and tell the host of a program
 * change. Every outcome goes through show, which puts an error in place of the name for five
 * seconds. A 10 Hz timer counts that down, watches the Standalone's audio, and repaints or calls
 * onProcessorChange when the preset or edit counts move.
 */
#include "PresetBar.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

#include <optional>

namespace
{
using namespace QuorinAudio;

constexpr int timerHz = 10;
// A message lasts messageSeconds * timerHz = 50 timer ticks.
constexpr int messageSeconds = 5;
// Preset items use their list index plus one as id, so these fixed ids stay clear of them while
// there are fewer than 100000 presets.
constexpr int saveAsItem = 100000;
constexpr int deleteItem = 100001;
constexpr int showFolderItem = 100002;

void styleStepButton (juce::TextButton& button, const juce::String& tooltip)
{
    button.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    button.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    button.setTooltip (tooltip);
}

// A folder's presets as items, its subfolders as submenus.
juce::PopupMenu userMenu (const std::vector<PresetEntry>& entries, const juce::String& folder, int currentIndex)
{
    juce::PopupMenu menu;
    juce::StringArray subfolders;

    // Ids are indexes into the full list plus one, so the menu's callback can find each preset in
    // its copy of that list.
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];

        if (entry.isFactory() || ! entry.name.startsWith (folder))
            continue;

        // For folder "Drums/", the name "Drums/Kick/Tight" leaves "Kick/Tight" and adds a "Kick"
        // submenu, while "Drums/Snare" becomes the item "Snare".
        const auto rest = entry.name.substring (folder.length());

        if (rest.containsChar ('/'))
            subfolders.addIfNotAlreadyThere (rest.upToFirstOccurrenceOf ("/", false, false));
        else
            menu.addItem (i + 1, rest, true, i == currentIndex);
    }

    // Each level takes one more folder off the front of the names, so the recursion ends when no
    // deeper names are left.
    for (const auto& subfolder : subfolders)
        menu.addSubMenu (subfolder, userMenu (entries, folder + subfolder + "/", currentIndex));

    return menu;
}
} // namespace

PresetBar::PresetBar (Links linksToUse)
    : links (std::move (linksToUse))
{
    styleStepButton (previousButton, "Previous preset");
    styleStepButton (nextButton, "Next preset");
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    undoButton.onClick = [this] { links.undo(); };
    redoButton.onClick = [this] { links.redo(); };

    // The casts give the initialiser list a single element type.
    for (auto* button : { &previousButton, &nextButton, static_cast<juce::TextButton*> (&undoButton), static_cast<juce::TextButton*> (&redoButton) })
        addAndMakeVisible (button);

    entries = listPresets (presetFolder());
    // Starting from the current count keeps the first refresh from treating the preset already
    // loaded as a change.
    shownChangeCount = links.state.presetChangeCount();
    showHistory();
    startTimerHz (timerHz);
}

PresetBar::~PresetBar()
{
    stopTimer();
}

juce::GlyphArrangement PresetBar::noticeLayout (const juce::String& notice) const
{
    const auto area = nameArea().toFloat().reduced (10.0f, 0.0f).withTrimmedRight (14.0f);
    juce::GlyphArrangement glyphs;
    // The notice uses at most two lines, squeezed to 75% width before it is cut off.
    glyphs.addFittedText (Fonts::button(), notice, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centredLeft, 2, 0.75f);
    return glyphs;
}

// A message or status takes the name's place; undo and redo stay where they are, in use.
juce::Rectangle<int> PresetBar::nameArea() const
{
    // The 56 px on each side hold two 24 px buttons with a 4 px gap, such as previous at 0 and
    // next at 28.
    return getLocalBounds().withTrimmedLeft (56).withTrimmedRight (56);
}

const juce::String& PresetBar::notice() const
{
    // While a message is showing, it hides the audio status until it times out.
    return message.isNotEmpty() ? message : status;
}

void PresetBar::showNotice()
{
    repaint();
}

void PresetBar::resized()
{
    previousButton.setBounds (0, 0, 24, getHeight());
    nextButton.setBounds (28, 0, 24, getHeight());
    undoButton.setBounds (getWidth() - 52, 0, 24, getHeight());
    redoButton.setBounds (getWidth() - 24, 0, 24, getHeight());
}

void PresetBar::showHistory()
{
    undoButton.setEnabled (links.session.canUndo());
    redoButton.setEnabled (links.session.canRedo());
}

// Only lines and text: the header's gradient shows through.
void PresetBar::paint (juce::Graphics& g)
{
    const auto area = nameArea().toFloat();
    g.setColour (Colors::borderButton);
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    // The text area is trimmed 14 px on the right, so names never run under the arrow at 16 px
    // from the right.
    const auto text = area.reduced (10.0f, 0.0f).withTrimmedRight (14.0f);
    const auto font = Fonts::button();
    g.setFont (font);

    if (notice().isNotEmpty())
    {
        g.setColour (Colors::rose);
        noticeLayout (notice()).draw (g);
    }
    else
    {
        const auto preset = links.state.preset();
        g.setColour (preset.name.isNotEmpty() ? Colors::textValue : Colors::textMuted);
        g.drawText (preset.name.isNotEmpty() ? preset.name : "No preset", text, juce::Justification::centredLeft, true);

        if (preset.modified)
        {
            // The modified dot goes 5 px after the name; it is capped so that it stays inside the
            // text area when a long name is clipped.
            const auto nameWidth = juce::jmin (text.getWidth() - 6.0f, font.getStringWidthFloat (preset.name));
            g.setColour (Colors::warm);
            g.fillEllipse (text.getX() + nameWidth + 5.0f, area.getCentreY() - 2.5f, 5.0f, 5.0f);
        }
    }

    // The menu's arrow.
    juce::Path arrow;
    const auto x = area.getRight() - 16.0f;
    const auto y = area.getCentreY() - 2.0f;
    arrow.addTriangle (x, y, x + 8.0f, y, x + 4.0f, y + 5.0f);
    g.setColour (Colors::teal);
    g.fillPath (arrow);
}

void PresetBar::mouseDown (const juce::MouseEvent& event)
{
    if (nameArea().contains (event.getPosition()))
        showMenu();
}

void PresetBar::showMenu()
{
    entries = listPresets (presetFolder());
    const auto current = currentEntryIndex();

    juce::PopupMenu menu;

    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].isFactory())
            menu.addItem (i + 1, entries[(size_t) i].name, true, i == current);

    const auto user = userMenu (entries, {}, current);
    menu.addSeparator();
    menu.addSubMenu ("User", user, user.getNumItems() > 0);
    menu.addSeparator();
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save As\xe2\x80\xa6"));
    // Delete is enabled only when the current preset is a user one.
    menu.addItem (deleteItem, "Delete", current >= 0 && ! entries[(size_t) current].isFactory());
    menu.addItem (showFolderItem, "Show Folder");

    // The menu opens in a window of its own, which takes the editor's look only when given it.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<PresetBar> (this), shown = entries] (int item)
                        {
                            if (safe == nullptr)
                                return;

                            // The menu had the keyboard; the editor takes it back for undo and redo.
                            safe->giveKeyboardBackToTheEditor();

                            // Even a dismissed menu (item 0) has already given the keyboard back.
                            if (item == 0)
                                return;

                            if (item == saveAsItem)
                                safe->askForName (suggestedNameForSaving (safe->links.state.preset().name), {});
                            else if (item == deleteItem)
                                safe->deleteCurrent();
                            else if (item == showFolderItem)
                                presetFolder().startAsProcess();
                            else if (juce::isPositiveAndBelow (item - 1, (int) shown.size()))
                                safe->choose (shown[(size_t) (item - 1)]);
                        });
}

void PresetBar::giveKeyboardBackToTheEditor()
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>(); editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}

int PresetBar::currentEntryIndex() const
{
    const auto name = links.state.preset().name;

    // The match is by name only; -1 means the current preset is not in the list, such as no preset
    // or a file that was removed.
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].name == name)
            return i;

    return -1;
}

void PresetBar::choose (const PresetEntry& preset)
{
    show (load (preset));
}

juce::Result PresetBar::load (const PresetEntry& preset)
{
    auto result = juce::Result::ok();
    // The result is set inside the lambda. programChanged is sent only when the load succeeds.
    links.session.perform ([&] { result = loadPreset (links.parameters, links.state, preset); });

    if (result.wasOk())
        links.programChanged();

    return result;
}

// A file that cannot be read is stepped over, its reason shown once, so that stepping goes on
// past it.
void PresetBar::step (int direction)
{
    entries = listPresets (presetFolder());
    const auto count = (int) entries.size();
    const auto current = currentEntryIndex();
    // With no current preset, stepping forward starts at index 0 and stepping back at count - 1.
    auto index = current >= 0 ? current : (direction > 0 ? -1 : count);
    std::optional<juce::Result> firstFailure;

    // Each entry is tried at most once. An empty list skips the loop, so the modulo below never
    // divides by zero.
    for (int tried = 0; tried < count; ++tried)
    {
        // The double modulo wraps negative steps: index 0 going back with 5 entries gives (-1 % 5
        // + 5) % 5 = 4.
        index = ((index + direction) % count + count) % count;
        const auto result = load (entries[(size_t) index]);

        if (result.wasOk())
            break;

        if (! firstFailure.has_value())
            firstFailure = result;
    }

    // The first failure is shown even when a later preset loaded. With no failure, ok clears any
    // earlier message.
    show (firstFailure.value_or (juce::Result::ok()));
}

// A refused name comes back in the dialog with the reason, so that it can be mended.
void PresetBar::askForName (const juce::String& name, const juce::String& problem)
{
    // The third argument to enterModalState deletes the window when it closes, so the callback may
    // read it but must not keep it.
    auto* dialog = new juce::AlertWindow ("Save Preset", problem.isNotEmpty() ? problem : "Name of the preset (Folder/Name for a folder):",
                                          juce::MessageBoxIconType::NoIcon, dialogOwner());
    dialog->setLookAndFeel (&getLookAndFeel());
    dialog->addTextEditor ("name", name);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::Component::SafePointer<PresetBar> (this), dialog] (int button)
                                 {
                                     // Button 0 is Cancel or Escape.
                                     if (safe == nullptr || button != 1)
                                         return;

                                     const auto typed = dialog->getTextEditorContents ("name");

                                     // A refused name reopens the dialog with the typed text and
                                     // the reason; this repeats until the name is valid or the
                                     // dialog is cancelled.
                                     if (const auto refusal = presetNameProblem (typed); refusal.isNotEmpty())
                                         safe->askForName (typed, refusal);
                                     else
                                         safe->saveAs (typed);
                                 }),
                             true);
}

void PresetBar::saveAs (const juce::String& name)
{
    // The name is checked again, so saveAs refuses a bad name whatever calls it.
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
        return show (juce::Result::fail (problem));

    const auto save = [this, name] { show (savePreset (links.parameters, links.state, presetFolder(), name)); };

    // A name with no file yet is saved at once, without asking.
    if (! userPresetFile (presetFolder(), name).exists())
        return save();

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Replace Preset")
                                      .withMessage ("\"" + name + "\" exists. Replace it?")
                                      .withButton ("Replace")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (dialogOwner()),
                                  [safe = juce::Component::SafePointer<PresetBar> (this), save] (int button)
                                  {
                                      // 1 is the first button added, Replace.
                                      if (safe != nullptr && button == 1)
                                          save();
                                  });
}

void PresetBar::deleteCurrent()
{
    const auto current = currentEntryIndex();

    // With no current user preset nothing happens, as the disabled menu item implies.
    if (current < 0 || entries[(size_t) current].isFactory())
        return;

    // The entry is copied, so the callback still has it after entries is read again.
    const auto entry = entries[(size_t) current];
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Delete Preset")
                                      .withMessage ("Delete \"" + entry.name + "\"?")
                                      .withButton ("Delete")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (dialogOwner()),
                                  [safe = juce::Component::SafePointer<PresetBar> (this), entry] (int button)
                                  {
                                      if (safe != nullptr && button == 1)
                                          safe->show (deletePreset (safe->links.state, entry));
                                  });
}

// Dialogs centre on the whole editor, not on the bar at its top edge, so they open over it.
juce::Component* PresetBar::dialogOwner()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    return editor != nullptr ? static_cast<juce::Component*> (editor) : this;
}

void PresetBar::show (const juce::Result& result)
{
    message = result.failed() ? result.getErrorMessage() : juce::String();
    // A success clears any earlier message and its countdown.
    messageTicks = message.isNotEmpty() ? messageSeconds * timerHz : 0;
    showNotice();
    // The list is read again so a saved or deleted file is included; refresh then reports any
    // moved counts.
    entries = listPresets (presetFolder());
    refresh();
    repaint();
}

void PresetBar::refresh()
{
    watchAudio();
    const auto count = links.state.presetChangeCount();
    const auto edits = links.session.changeCount();

    // An edit still open (a wheel turn) can be undone before it becomes a step.
    showHistory();

    // This runs ten times a second; with both counts unchanged, nothing is repainted and no
    // callback fires.
    if (count == shownChangeCount && edits == shownEditCount)
        return;

    shownChangeCount = count;
    shownEditCount = edits;
    repaint();

    // onProcessorChange may be unset.
    if (onProcessorChange != nullptr)
        onProcessorChange();
}

// In the Standalone the program owns the audio device, which can stop under it: a JACK server
// that quits, a sound card unplugged. The bar says so until audio runs again.
void PresetBar::watchAudio()
{
    if (! links.standalone)
        return;

    const auto stopped = audioStopWatch.stoppedAfter (links.shared.audioRunning.load (std::memory_order_relaxed))
                         || links.shared.audioDeviceLost.load (std::memory_order_relaxed);
    const juce::String newStatus = stopped ? "Audio stopped: the audio device went away" : "";

    // The notice is redrawn only when the status text changes.
    if (newStatus != status)
    {
        status = newStatus;
        showNotice();
    }
}

void PresetBar::timerCallback()
{
    // The count goes down only while it is positive; at zero the message clears and any status
    // shows again.
    if (messageTicks > 0 && --messageTicks == 0)
    {
        message.clear();
        showNotice();
    }

    refresh();
}
