#include "StandaloneDeviceKeeper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
bool isRunning (juce::AudioIODevice* device) { return device != nullptr && device->isOpen() && device->isPlaying(); }

// A device can stop on a thread of its own and go on touching itself after it stopped: JACK's
// device, when the server quits, stops its callback first and closes itself last, on JACK's
// thread. It is safe to delete once it has closed, or once it says why it stopped, as a sound
// card whose thread failed does (that one stays open; closing it stops its thread first).
bool hasFinishedStopping (juce::AudioIODevice& device) { return ! device.isOpen() || device.getLastError().isNotEmpty(); }

// A device set up without a single channel is left unopened by the manager, on purpose.
bool usesChannels (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return ! setup.inputChannels.isZero() || ! setup.outputChannels.isZero();
}

bool namesTheSameDevice (const juce::AudioDeviceManager::AudioDeviceSetup& a, const juce::AudioDeviceManager::AudioDeviceSetup& b)
{
    return a.inputDeviceName == b.inputDeviceName && a.outputDeviceName == b.outputDeviceName;
}

// Asks the system afresh: a JACK server that came back, a card plugged in again.
bool isListed (juce::AudioIODeviceType& type, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    type.scanForDevices();

    for (const auto isInput : { true, false })
    {
        const auto& name = isInput ? setup.inputDeviceName : setup.outputDeviceName;
        if (name.isNotEmpty() && ! type.getDeviceNames (isInput).contains (name))
            return false;
    }

    return true;
}
} // namespace

StandaloneDeviceKeeper::StandaloneDeviceKeeper() { startTimer (500); }

StandaloneDeviceKeeper::~StandaloneDeviceKeeper() = default;

void StandaloneDeviceKeeper::timerCallback()
{
    // The Standalone's window, which holds the device manager, appears after the processor.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        keep (holder->deviceManager);
}

void StandaloneDeviceKeeper::keep (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();

    if (isRunning (device))
    {
        lostSetup.reset();
    }
    else if (device != nullptr && hasFinishedStopping (*device) && usesChannels (devices.getAudioDeviceSetup()))
    {
        // Stopped by itself: the manager still holds it. Closing it in the manager stops its
        // callbacks, which releases the processor if its stop has not, and keeps the set-up.
        lostSetup = setupLeft = devices.getAudioDeviceSetup();
        devices.closeAudioDevice();
        devices.sendChangeMessage();
    }
    else if (device == nullptr && lostSetup.has_value())
    {
        reopenWhenBack (devices);
    }
}

void StandaloneDeviceKeeper::reopenWhenBack (juce::AudioDeviceManager& devices)
{
    // Another device, or none, chosen in the settings since.
    if (! namesTheSameDevice (setupLeft, devices.getAudioDeviceSetup()))
    {
        lostSetup.reset();
        return;
    }

    auto* type = devices.getCurrentDeviceTypeObject();
    if (type == nullptr || ! isListed (*type, *lostSetup))
        return;

    // A failed attempt leaves the manager without a device name; the next tick tries again.
    devices.setAudioDeviceSetup (*lostSetup, false);
    setupLeft = devices.getAudioDeviceSetup();

    if (isRunning (devices.getCurrentAudioDevice()))
        devices.sendChangeMessage(); // the settings show the rate and buffer size it opened with
}
