#include "hosts/StandaloneDeviceKeeper.h"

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
    bool listingMissesIt = false;
    int clientsOpened = 0;
    FakeDevice* client = nullptr;

    void beginQuitting();
    void finishQuitting();
    void quit()
    {
        beginQuitting();
        finishQuitting();
    }
    void fail();
    // Gone before the device's client was active: the device is never told. Gone while the
    // device opens, it leaves the device open without a connected channel, as JACK's is.
    void vanish() { running = false; }
    bool vanishesWhileOpening = false;
    // Lets a device open without a connected port, as a JACK client whose ports are all
    // disconnected.
    bool connectsNoPort = false;
    // Whether a server that vanished told its client so, as JACK does once the client has set up
    // its callbacks.
    bool toldItsClients = false;

    void comeBackRefusing (int reopens)
    {
        running = true;
        toldItsClients = false;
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

        const auto vanished = std::exchange (server.vanishesWhileOpening, false);
        server.running = ! vanished;
        const auto connected = ! vanished && ! server.connectsNoPort;
        activeInputs = connected ? inputs : juce::BigInteger();
        activeOutputs = connected ? outputs : juce::BigInteger();
        sampleRate = rate;
        blockSize = bufferSize;
        opened = true;
        lastError.clear();
        server.client = this;
        ++server.clientsOpened;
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
    // A JACK device lets go of a client whose server told it that it quit.
    double getCurrentSampleRate() override { return server.toldItsClients ? 0.0 : sampleRate; }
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

// Lists the server while it runs, unless a listing is to miss it, as JACK's can under load.
class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (FakeServer& s) : juce::AudioIODeviceType ("JACK"), server (s) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        return server.running && ! server.listingMissesIt ? juce::StringArray (serverName) : juce::StringArray();
    }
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
            std::atomic<bool> waiting { false };
            StandaloneDeviceKeeper keeper (waiting);

            keeper.keep (devices);
            ASSERT_TRUE (isRunning (devices));

            (server.*goAway)();
            keeper.keep (devices);
            EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the stopped device is still held";
            keeper.keep (devices);
            EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "a device opened while the server was away";
            EXPECT_TRUE (waiting) << "the wait for the device is not shown";

            server.comeBackRefusing (refusedReopens);
            for (int look = 0; look < refusedReopens; ++look)
            {
                keeper.keep (devices);
                EXPECT_FALSE (isRunning (devices)) << "running although the server refused the reopen";
            }

            keeper.keep (devices);
            ASSERT_TRUE (isRunning (devices)) << "not reopened at the first look after the server accepted";
            EXPECT_TRUE (devices.getAudioDeviceSetup() == setupBefore) << "reopened with another set-up";
            EXPECT_FALSE (waiting) << "still shown as waited for";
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
    std::atomic<bool> waiting { false };
    StandaloneDeviceKeeper keeper (waiting);
    keeper.keep (devices);
    auto* const device = devices.getCurrentAudioDevice();

    server.beginQuitting();
    keeper.keep (devices);
    ASSERT_EQ (devices.getCurrentAudioDevice(), device) << "deleted while the server's thread is still stopping it";

    server.finishQuitting();
    keeper.keep (devices);
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the device that closed itself is still held";
}

// A JACK server that quits before the device has activated its client may never tell the device,
// which goes on saying it plays and shows no channel. The keeper waits about two seconds (at its
// two looks a second), then takes a device that shows no channel, sends no block and whose server
// is no longer listed as lost, and opens it again once the server is back, with as many channels
// as it was asked for. A device short of any of these is left as it is: one with connected ports
// has an active client, which its server tells when it quits, and one whose server is listed
// again may still be served by it.
TEST (StandaloneDeviceKeeper, TakesADeviceThatSaysItPlaysButSendsNothingFromAServerThatIsGoneAsLost)
{
    struct Case
    {
        const char* what;
        bool serverVanishesWhileOpening, told, channelsConnected, serverVanishesLater, listingMissesIt, blocksCome, lost;
        bool serverListedAgain = false;
    };

    for (const auto& c : { Case { "the server vanished while the device opened", true, true, false, false, false, false, true },
                           Case { "the server vanished while the device opened, untold", true, false, false, false, false, false, false },
                           Case { "the server vanished after the device connected its ports", false, true, true, true, false, false, false },
                           Case { "the server is listed but sends no blocks", false, true, false, false, false, false, false },
                           Case { "blocks come but a listing misses the server", false, true, false, false, true, true, false },
                           Case { "the server vanished while the device opened, and is listed again", true, true, false, false, false, false, false, true } })
    {
        SCOPED_TRACE (c.what);
        FakeServer server;
        server.vanishesWhileOpening = c.serverVanishesWhileOpening;
        server.connectsNoPort = ! c.channelsConnected;
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (server));
        ASSERT_EQ (devices.setAudioDeviceSetup (chosenSetup(), false), juce::String());
        ASSERT_TRUE (isRunning (devices));
        std::atomic<bool> waiting { false };
        StandaloneDeviceKeeper keeper (waiting);
        auto* const device = devices.getCurrentAudioDevice();

        if (c.serverVanishesLater)
            server.vanish();
        server.toldItsClients = c.told && ! server.running;
        server.listingMissesIt = c.listingMissesIt;
        if (c.serverListedAgain)
            server.running = true;

        // Looks at the keeper's pace until the device is closed, or for a minute.
        int looks = 0;
        while (looks < 120 && devices.getCurrentAudioDevice() == device)
        {
            if (c.blocksCome)
                keeper.countBlock();
            keeper.keep (devices);
            ++looks;
        }

        if (! c.lost)
        {
            EXPECT_TRUE (server.clientsOpened == 1 && isRunning (devices)) << "the device was closed";
            EXPECT_FALSE (waiting);
            continue;
        }

        EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the silent device is still held";
        EXPECT_NEAR (looks * StandaloneDeviceKeeper::lookMilliseconds / 1000.0, 2.0, 0.5) << "seconds quiet before it counts as lost";
        EXPECT_TRUE (waiting) << "the wait for the device is not shown";
        server.comeBackRefusing (0);
        server.connectsNoPort = false;
        keeper.keep (devices);
        ASSERT_TRUE (isRunning (devices)) << "not reopened once the server was back";
        const auto& channels = devices.getAudioDeviceSetup();
        EXPECT_EQ (channels.inputChannels.countNumberOfSetBits(), 2);
        EXPECT_EQ (channels.outputChannels.countNumberOfSetBits(), 2);
        EXPECT_FALSE (waiting);
    }
}

// JACK's device shows only connected ports as channels: when its server quits while it opens, it
// can close itself showing none. The keeper takes it as lost once the server is no longer listed,
// and opens it again with as many channels as it was asked for; a device the manager leaves
// unopened on purpose, set up without a channel, stays as it is while its server runs.
TEST (StandaloneDeviceKeeper, TakesADeviceThatClosedItselfShowingNoChannelAsLostOnlyOnceItsServerIsGone)
{
    {
        SCOPED_TRACE ("the server quit while the device opened, and told it");
        FakeServer server;
        server.vanishesWhileOpening = true;
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (server));
        ASSERT_EQ (devices.setAudioDeviceSetup (chosenSetup(), false), juce::String());
        std::atomic<bool> waiting { false };
        StandaloneDeviceKeeper keeper (waiting);

        server.quit();
        keeper.keep (devices);
        EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the device that closed itself is still held";
        EXPECT_TRUE (waiting);

        server.comeBackRefusing (0);
        keeper.keep (devices);
        ASSERT_TRUE (isRunning (devices)) << "not reopened once the server was back";
        EXPECT_EQ (devices.getAudioDeviceSetup().inputChannels.countNumberOfSetBits(), 2);
        EXPECT_EQ (devices.getAudioDeviceSetup().outputChannels.countNumberOfSetBits(), 2);
        EXPECT_FALSE (waiting);
    }
    {
        SCOPED_TRACE ("a device set up without a channel");
        FakeServer server;
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (server));
        auto setup = chosenSetup();
        setup.inputChannels.clear();
        setup.outputChannels.clear();
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, false), juce::String());
        auto* const device = devices.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        std::atomic<bool> waiting { false };
        StandaloneDeviceKeeper keeper (waiting);

        for (int look = 0; look < 3; ++look)
            keeper.keep (devices);

        EXPECT_EQ (devices.getCurrentAudioDevice(), device) << "the device left unopened was closed";
        EXPECT_EQ (server.clientsOpened, 0) << "the device was opened against its set-up";
        EXPECT_FALSE (waiting);
    }
}
