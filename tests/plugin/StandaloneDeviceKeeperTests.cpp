#include "plugin/StandaloneDeviceKeeper.h"

#include <gtest/gtest.h>

namespace
{
const juce::String serverName = "Test Server";

class FakeDevice;

// A sound server that can go away and come back, and then refuse a number of reopens, as a
// server still starting up does. It goes away as a JACK server that quits, whose client device
// stops its callback first and closes itself last, on JACK's thread (a test can look in
// between), or as a sound card that fails, whose device stays open and says why.
struct FakeServer
{
    bool running = true;
    int reopensToRefuse = 0;
    FakeDevice* client = nullptr;

    void beginQuitting();
    void finishQuitting();
    void quit()
    {
        beginQuitting();
        finishQuitting();
    }
    void fail();

    void comeBackRefusing (int reopens)
    {
        running = true;
        reopensToRefuse = reopens;
    }
};

class FakeDevice final : public juce::AudioIODevice
{
public:
    explicit FakeDevice (FakeServer& s) : juce::AudioIODevice (serverName, "Test"), server (s) {}
    ~FakeDevice() override
    {
        if (server.client == this)
            server.client = nullptr;
    }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        if (! server.running || server.reopensToRefuse > 0)
        {
            server.reopensToRefuse = std::max (0, server.reopensToRefuse - 1);
            return "the server refused the connection";
        }

        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate;
        blockSize = bufferSize;
        opened = true;
        lastError.clear();
        server.client = this;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == callback)
            return;

        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        if (auto* oldCallback = std::exchange (callback, newCallback))
            oldCallback->audioDeviceStopped();
    }

    void stop() override { start (nullptr); }
    bool isPlaying() override { return callback != nullptr && lastError.isEmpty(); }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    void closeItself() { opened = false; }
    void failWith (const juce::String& error) { lastError = error; }

private:
    FakeServer& server;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool opened = false;
    juce::String lastError;
};

void FakeServer::beginQuitting()
{
    running = false;
    if (client != nullptr)
        client->stop();
}

void FakeServer::finishQuitting()
{
    if (client != nullptr)
        client->closeItself();
}

void FakeServer::fail()
{
    running = false;
    if (client != nullptr)
        client->failWith ("the card went away");
}

// Lists the server while it runs.
class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (FakeServer& s) : juce::AudioIODeviceType ("Test"), server (s) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return server.running ? juce::StringArray (serverName) : juce::StringArray(); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return outputName == serverName || inputName == serverName ? new FakeDevice (server) : nullptr;
    }

private:
    FakeServer& server;
};

// Both channels each way at a rate and a buffer size that are not the device's defaults, so a
// reopen with anything but this set-up shows.
juce::AudioDeviceManager::AudioDeviceSetup chosenSetup()
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = setup.outputDeviceName = serverName;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    return setup;
}

bool isRunning (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}
} // namespace

// The server quits or fails, then comes back refusing the first reopens: the keeper closes the
// stopped device, waits while the server is away, and keeps trying the set-up the device had
// until the server accepts it.
TEST (StandaloneDeviceKeeper, ReopensTheSameSetUpOnceTheServerIsBackAndAcceptsIt)
{
    for (const auto& [goAway, howItWent] : { std::pair { &FakeServer::quit, "quits" }, std::pair { &FakeServer::fail, "fails" } })
    {
        for (const auto refusedReopens : { 0, 1, 3 })
        {
            SCOPED_TRACE (std::string ("the server ") + howItWent + ", reopens refused: " + std::to_string (refusedReopens));
            FakeServer server;
            juce::AudioDeviceManager devices;
            devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (server));
            ASSERT_EQ (devices.setAudioDeviceSetup (chosenSetup(), false), juce::String());
            const auto setupBefore = devices.getAudioDeviceSetup();
            StandaloneDeviceKeeper keeper;

            keeper.keep (devices);
            ASSERT_TRUE (isRunning (devices));

            (server.*goAway)();
            keeper.keep (devices);
            EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the stopped device is still held";
            keeper.keep (devices);
            EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "a device opened while the server was away";

            server.comeBackRefusing (refusedReopens);
            for (int look = 0; look < refusedReopens; ++look)
            {
                keeper.keep (devices);
                EXPECT_FALSE (isRunning (devices)) << "running although the server refused the reopen";
            }

            keeper.keep (devices);
            ASSERT_TRUE (isRunning (devices)) << "not reopened at the first look after the server accepted";
            EXPECT_TRUE (devices.getAudioDeviceSetup() == setupBefore) << "reopened with another set-up";
        }
    }
}

// When JACK's server quits, the device stops on JACK's thread, which goes on touching it until
// it has closed it: the keeper, looking in between, leaves the device to that thread.
TEST (StandaloneDeviceKeeper, LeavesADeviceStillStoppingOnTheServersThreadUntilItHasClosedItself)
{
    FakeServer server;
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (server));
    ASSERT_EQ (devices.setAudioDeviceSetup (chosenSetup(), false), juce::String());
    StandaloneDeviceKeeper keeper;
    keeper.keep (devices);
    auto* const device = devices.getCurrentAudioDevice();

    server.beginQuitting();
    keeper.keep (devices);
    ASSERT_EQ (devices.getCurrentAudioDevice(), device) << "deleted while the server's thread is still stopping it";

    server.finishQuitting();
    keeper.keep (devices);
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the device that closed itself is still held";
}
