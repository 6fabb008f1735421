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

bool usesChannels (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return ! setup.inputChannels.isZero() || ! setup.outputChannels.isZero();
}

bool namesTheSameDevice (const juce::AudioDeviceManager::AudioDeviceSetup& a, const juce::AudioDeviceManager::AudioDeviceSetup& b)
{
    return a.inputDeviceName == b.inputDeviceName && a.outputDeviceName == b.outputDeviceName;
}

// The rules below that read JACK's ways apply to its devices only; JACK runs where its server
// is installed, on Linux here, and a sound card of any system keeps the framework's own ways.
bool runsOnJack (juce::AudioDeviceManager& devices)
{
    const auto* type = devices.getCurrentDeviceTypeObject();
    return type != nullptr && type->getTypeName() == "JACK";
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

bool isStillListed (juce::AudioDeviceManager& devices)
{
    auto* type = devices.getCurrentDeviceTypeObject();
    return type == nullptr || isListed (*type, devices.getAudioDeviceSetup());
}

// The manager leaves a device set up without a single channel unopened, on purpose. JACK's device
// counts only connected ports as its channels, though, and shows none when its server quit while
// it opened: one of JACK's that shows none is taken as lost once its server is no longer listed.
bool isLeftUnopenedOnPurpose (juce::AudioDeviceManager& devices)
{
    return ! usesChannels (devices.getAudioDeviceSetup()) && (! runsOnJack (devices) || isStillListed (devices));
}
} // namespace

StandaloneDeviceKeeper::StandaloneDeviceKeeper (std::atomic<bool>& waiting) : waitingForLostDevice (waiting) { startTimer (lookMilliseconds); }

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
    const auto running = isRunning (device);
    countQuietLooks (running);

    if (running)
    {
        if (isGoneWithoutSaying (devices))
            closeLostDevice (devices);
        else
            lostSetup.reset();
    }
    else if (device != nullptr && hasFinishedStopping (*device) && ! isLeftUnopenedOnPurpose (devices))
    {
        closeLostDevice (devices);
    }
    else if (device == nullptr && lostSetup.has_value())
    {
        reopenWhenBack (devices);
    }

    waitingForLostDevice.store (lostSetup.has_value(), std::memory_order_relaxed);
}

void StandaloneDeviceKeeper::countQuietLooks (bool running)
{
    const auto blocksNow = blocks.load (std::memory_order_relaxed);
    quietLooks = running && blocksNow == blocksAtLastLook ? quietLooks + 1 : 0;
    blocksAtLastLook = blocksNow;
}

// A JACK server that quits while the device activates its client can leave the device saying it
// plays, with no thread of JACK's left to stop it, showing no channel (JACK's device counts only
// connected ports) and no sample rate (JACK's device lets go of a client its server quit). Quiet
// for two seconds, with its server no longer listed, it is lost all the same.
// - A device that connected its ports has an active client, which its server tells when it
//   quits, under load seconds after the last block: deleted before that, it would leave JACK to
//   call back a deleted device.
// - A device that still knows its rate still holds its client, which JACK never told: deleting
//   it deactivates a client that failed to activate on a dead server, which crashes in libjack.
// Both are left as they are. (A listing that misses a live server under load, as JACK's can,
// leaves a device that plays alone.)
bool StandaloneDeviceKeeper::isGoneWithoutSaying (juce::AudioDeviceManager& devices) const
{
    auto* device = devices.getCurrentAudioDevice();
    return runsOnJack (devices) && quietLooks >= quietLooksBeforeLost && device != nullptr && device->getCurrentSampleRate() <= 0.0
           && ! usesChannels (devices.getAudioDeviceSetup()) && ! isStillListed (devices);
}

// The manager still holds a device that stopped. Closing it in the manager stops its callbacks,
// which releases the processor if its stop has not, and keeps the set-up.
void StandaloneDeviceKeeper::closeLostDevice (juce::AudioDeviceManager& devices)
{
    lostSetup = setupLeft = devices.getAudioDeviceSetup();

    // JACK's device counts only connected ports as its channels, and a client that never became
    // active has none: the manager then opens as many as it was last asked for.
    if (runsOnJack (devices) && ! usesChannels (*lostSetup))
        lostSetup->useDefaultInputChannels = lostSetup->useDefaultOutputChannels = true;

    devices.closeAudioDevice();
    devices.sendChangeMessage();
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

    // The manager deletes a device it could not open: one it holds runs, or was set up without a
    // channel and is left unopened on purpose. Either way the wait is over.
    if (devices.getCurrentAudioDevice() != nullptr)
        lostSetup.reset();

    if (isRunning (devices.getCurrentAudioDevice()))
        devices.sendChangeMessage(); // the settings show the rate and buffer size it opened with
}
