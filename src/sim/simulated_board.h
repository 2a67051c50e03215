// Declares the simulated QLX-4200 board, its stored configuration and its faults.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "command_table.h"

namespace qlx {

// What the simulated board stores, in wire form.
struct BoardConfig {
    char inputLetter = 'D';        // sensor letter (K thermocouple)
    char outputLetter = 'A';       // output letter (4...20 mA)
    char errorSignalLetter = 'L';  // "H" or "L"
    float offset = 0.0F;
    float rangeMinimum = 0.0F;
    float rangeMaximum = 100.0F;
    QByteArray name = "QLX Demo";                // at most 25 bytes; padded with NULs on the wire
    int samplingTime = 1;                        // sent as 2 digits
    QByteArray serialNumber = "KV420012345678";  // 14 characters
    QByteArray hardwareVersion = "01.00";        // 5 characters
    QByteArray firmwareVersion = "01.03";        // 5 characters
};

// Every fault but silent, refuse and keepsOldValue leaves a write carried out: the value is stored
// and only the reply suffers, as when the board acts on a command and its acknowledgement is lost.
enum class Fault {
    none,
    silent,         // no answer at all
    late,           // the right answer, but only after `lateMs`
    shortReply,     // the reply without its last characters
    unframed,       // right length, but not framed by "(" and ")"
    wrongEcho,      // another command's letter in position 1
    refuse,         // "-" in place of "+" (writing commands); reads answer normally
    nonHex,         // data replaced by non-hexadecimal characters of the same length
    stray,          // two stray bytes (line noise) just before the reply
    lostReply,      // the command is carried out (a write stores its value), but no reply comes
    keepsOldValue,  // a write is acknowledged with "+", but the old value stays stored
};

// The board's own measuring error, which an applied input goes through on its way to the live
// value: settled(input) x (1 + gain) + offset + the configured offset + noise.
struct MeasurementErrors {
    double gain = 0.0;    // a fraction: 0.002 reads 0.2 % high
    double offset = 0.0;  // in the indication's unit
    double noise = 0.0;   // amplitude in the unit: each live value lies within +/- noise
    // The live-value requests a new input takes to be reached, in equal steps from where the
    // board stood (the S-th reply after the change reads it); 0 or 1: at once.
    int settleSamples = 0;
    // The noise is a fixed pseudo-random sequence of the live-value requests: the same seed gives
    // the same values.
    std::uint64_t noiseSeed = 1;
};

// The USB address the board's port has until it is first plugged in again.
inline constexpr int kFirstUsbAddress = 7;

// The bytes the stray fault puts before a reply.
inline const QByteArray kStrayBytes = QByteArray(2, '\xFF');

struct FaultRule {
    Fault fault = Fault::none;
    int remaining = -1;  // how many commands it still applies to; -1 for ever
    int lateMs = 0;
};

// A reply the board makes, and how long after the frame it starts to come. Replies leave the
// board in the order of their frames: a transport never sends one before an earlier one.
struct BoardReply {
    QByteArray bytes;
    int delayMs = 0;
};

// The QLX-4200 as the toolkit sees it: answers every command of the table like the board does,
// with per-command fault injection. Single-threaded; drive it from one thread.
class SimulatedBoard {
  public:
    explicit SimulatedBoard(BoardConfig config = {});

    // Takes the bytes of one request frame and returns the board's reply (possibly empty).
    BoardReply handleFrame(const QByteArray& frame);

    // Faults, selected per command letter ('a', 'A', 'i', ...).
    void setFault(char commandLetter, Fault fault, int count = -1, int lateMs = 0);
    void clearFaults();
    // Whether a fault is still to come for that command letter.
    [[nodiscard]] bool faultPending(char commandLetter) const;
    // After `commands` more frames the board stops answering anything (unplugged cable).
    void goAwayAfter(int commands);
    // Answers again after goAwayAfter.
    void comeBack();
    // False once the board has gone away (goAwayAfter ran out) until comeBack.
    [[nodiscard]] bool answering() const { return !gone_; }

    // Whether the port is present at all (listing shows it). Plugging it in again gives it a
    // new USB address, as a real re-plug does, and a port opened before is dead for good. The
    // port watcher of a link thread reads both while the test thread plugs.
    void setPluggedIn(bool pluggedIn);
    [[nodiscard]] bool pluggedIn() const { return pluggedIn_.load(); }
    [[nodiscard]] int usbAddress() const { return usbAddress_.load(); }

    // Live value: a fixed value set by a test, or (nullopt) a slow smooth signal inside the
    // configured sensor's span, driven by the board's clock.
    void setLiveValue(std::optional<double> value) { fixedLiveValue_ = value; }
    // The input a calibrator applies to the sensor, or nullopt (or a value that is not finite)
    // for none. While one is applied, and no fixed or counting live value is set, the live value
    // follows it through the board's measuring errors and its configured offset; the smooth
    // signal comes back once it is taken away. Another thread may set it while the board answers.
    void setAppliedInput(std::optional<double> value);
    [[nodiscard]] std::optional<double> appliedInput() const;
    void setMeasurementErrors(const MeasurementErrors& errors) { errors_ = errors; }
    [[nodiscard]] const MeasurementErrors& measurementErrors() const { return errors_; }
    // Live value instead: the number of live-value frames taken so far (1 for the first), so a
    // test can tell which request a decoded value answers. Takes precedence over setLiveValue.
    void setLiveCounter(bool on) { liveCounter_ = on; }
    [[nodiscard]] int liveRequestCount() const { return liveRequests_; }
    [[nodiscard]] float currentLiveValue() const;

    // The board's clock: the live signal follows it, and the in-process backend times replies
    // on it (reads that wait move it on).
    void advanceSeconds(double seconds);
    [[nodiscard]] std::int64_t clockMicroseconds() const { return clockUs_; }

    [[nodiscard]] const BoardConfig& config() const { return config_; }
    void setConfig(const BoardConfig& config) { config_ = config; }

    // Every frame received, in order, as bytes.
    [[nodiscard]] const QList<QByteArray>& receivedFrames() const { return frames_; }
    void clearReceivedFrames() { frames_.clear(); }

  private:
    [[nodiscard]] QByteArray readData(const CommandEntry& entry) const;
    bool applyWrite(const CommandEntry& entry, const QByteArray& payload);
    // One live-value request's step of the settling towards the applied input.
    void settleTowardsAppliedInput();
    [[nodiscard]] double measuredLiveValue(double appliedInput) const;
    [[nodiscard]] double smoothSignal() const;

    BoardConfig config_;
    std::map<char, FaultRule> faults_;
    std::optional<int> goAwayCountdown_;
    bool gone_ = false;
    std::atomic<bool> pluggedIn_{true};
    std::atomic<int> usbAddress_{kFirstUsbAddress};
    std::optional<double> fixedLiveValue_;
    // The applied input, NaN for none: one lock-free word, so setting it never races a reply.
    std::atomic<double> appliedInput_{std::numeric_limits<double>::quiet_NaN()};
    static_assert(std::atomic<double>::is_always_lock_free);
    MeasurementErrors errors_;
    // The settling, moved on by live-value requests: where the input the board senses started
    // from, where it is going, and the requests taken since it set off.
    std::optional<double> sensedInput_;
    double settleFrom_ = 0.0;
    double settleTarget_ = 0.0;
    int settleSteps_ = 0;
    bool liveCounter_ = false;
    int liveRequests_ = 0;
    std::int64_t clockUs_ = 0;
    QList<QByteArray> frames_;
};

}  // namespace qlx
