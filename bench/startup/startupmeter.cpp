// Measures, for each program given, how long it takes from exec to showing its main window and
// how much memory it holds one second later, with a 32000-byte CP932 file open.
//
//   startupmeter RUNS SAMPLE NAME=PROGRAM...
//
// writes the sample file to SAMPLE, starts every PROGRAM once to warm the caches, then RUNS times
// each in turn, with SAMPLE as its one argument, and prints the medians and the ratio of every
// program to the first one.
//
// "Shown" is observed from outside, the same way for every program and without any hook in it:
// the meter is an X client of the display the programs run on (its own Xvfb, with no window
// manager). It listens for the root window's substructure events, so the server tells it, in
// order and without polling, when a top-level window is created and mapped; a window counts as
// the program's when its _NET_WM_PID is the pid the meter started. Two moments are taken, both
// with the meter's monotonic clock, from just before posix_spawn:
//   mapped      - the MapNotify of that window: the window is on screen;
//   first frame - the first DAMAGE event on it: the program has drawn its contents into it.
// The damage object is made when the window is created, before it can be drawn into, so the first
// frame cannot slip past. Qt's windows have no background pixmap, so the server paints nothing
// into them itself: the first damage is the program's own first paint.
// Memory is read from /proc/<pid>/smaps_rollup one second after the first frame. PSS splits the
// pages of a shared library among every process that maps it, so with other Qt programs running
// on the machine it reads lower, for both programs alike; RSS does not depend on them.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSampleBytes = 32000;
constexpr auto kGiveUpAfter = std::chrono::seconds(20);

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The sample: lines of Japanese prose mixed with half-width kana, full-width letters, NEC
// special characters and ASCII, in CP932 with CR LF, exactly kSampleBytes long.
std::string sampleFile()
{
    static const char *const lines[] = {
        "朝から雨が降っていたので、傘を持って駅まで歩いた。",
        "ことぽんは文字を書くための小さなエディタで、設定はほとんどない。",
        "半角ｶﾀｶﾅ、全角ＡＢＣ、丸数字①②③、単位㍉㌔、そして ASCII text 0123456789。",
        "",
        "会議の議事録：出席者は五名、議題は三件。次回は来週の水曜日、午後二時から。",
        "\t字下げした行と、行末に空白のある行。   ",
        "東京都千代田区一丁目二番地三号　株式会社見本　電話〇三―一二三四―五六七八",
        "The quick brown fox jumps over the lazy dog. 素早い茶色の狐がのろまな犬を飛び越える。",
    };
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) {
        std::perror("iconv_open");
        std::exit(1);
    }
    std::string bytes;
    for (int n = 1;; ++n) {
        std::string line = std::to_string(n) + ": " + lines[n % std::size(lines)];
        std::string encoded(line.size() * 2, '\0');
        char *in = line.data();
        char *out = encoded.data();
        size_t inLeft = line.size();
        size_t outLeft = encoded.size();
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
            std::fprintf(stderr, "sample line %d is not CP932\n", n);
            std::exit(1);
        }
        encoded.resize(encoded.size() - outLeft);
        encoded += "\r\n";
        if (bytes.size() + encoded.size() + 4 > size_t(kSampleBytes))
            break;
        bytes += encoded;
    }
    iconv_close(cd);
    // The last line takes up the bytes that are left.
    bytes += std::string(size_t(kSampleBytes) - bytes.size() - 2, 'x') + "\r\n";
    return bytes;
}

struct Launch
{
    double mappedMs = 0;
    double firstFrameMs = 0;
    double rssMb = 0;
    double pssMb = 0;
};

// Rss and Pss of a process, in megabytes.
std::optional<std::pair<double, double>> memoryOf(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::optional<double> rss, pss;
    for (std::string line; std::getline(rollup, line);) {
        std::istringstream fields(line);
        std::string key;
        double kilobytes = 0;
        fields >> key >> kilobytes;
        if (key == "Rss:")
            rss = kilobytes / 1024;
        else if (key == "Pss:")
            pss = kilobytes / 1024;
    }
    if (!rss || !pss)
        return std::nullopt;
    return std::make_pair(*rss, *pss);
}

class Display
{
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "cannot open the display %s\n", std::getenv("DISPLAY"));
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection,
                                                                           &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "the display has no DAMAGE extension\n");
            std::exit(1);
        }
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection,
                                            xcb_damage_query_version(m_connection, 1, 1),
                                            nullptr));
        m_netWmPid = internAtom("_NET_WM_PID");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    // Starts program with argument and waits for its main window's first frame.
    std::optional<Launch> launch(const std::string &program, const std::string &argument)
    {
        discardPendingEvents();
        std::vector<char *> argv = {const_cast<char *>(program.c_str()),
                                    const_cast<char *>(argument.c_str()),
                                    nullptr};
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            std::perror(program.c_str());
            return std::nullopt;
        }
        std::optional<Launch> result = watch(pid, start);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return result;
    }

private:
    std::optional<Launch> watch(pid_t pid, Clock::time_point start)
    {
        Launch launch;
        xcb_window_t mainWindow = XCB_NONE;
        for (;;) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(nextEvent(pid, start), free);
            if (!event) {
                std::fprintf(stderr, "pid %d ended or showed no window in time\n", int(pid));
                return std::nullopt;
            }
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                if (created->parent == m_root)
                    watchDamage(created->window);
            } else if (type == XCB_MAP_NOTIFY && mainWindow == XCB_NONE) {
                const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                if (!mapped->override_redirect && pidOf(mapped->window) == pid) {
                    launch.mappedMs = millisecondsSince(start);
                    mainWindow = mapped->window;
                }
            } else if (type == m_damageNotify && mainWindow != XCB_NONE) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                if (damaged->drawable == mainWindow) {
                    launch.firstFrameMs = millisecondsSince(start);
                    break;
                }
            }
        }
        std::this_thread::sleep_until(
            start + std::chrono::duration<double, std::milli>(launch.firstFrameMs + 1000));
        const auto memory = memoryOf(pid);
        if (!memory || waitpid(pid, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "pid %d ended before its memory was read\n", int(pid));
            return std::nullopt;
        }
        launch.rssMb = memory->first;
        launch.pssMb = memory->second;
        return launch;
    }

    // The next event, or none when the program has ended or taken too long.
    xcb_generic_event_t *nextEvent(pid_t pid, Clock::time_point start)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            if (xcb_connection_has_error(m_connection) || waitpid(pid, nullptr, WNOHANG) == pid
                || Clock::now() > start + kGiveUpAfter)
                return nullptr;
            pollfd descriptor = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, 100);
        }
    }

    void watchDamage(xcb_window_t window)
    {
        xcb_damage_create(m_connection,
                          xcb_generate_id(m_connection),
                          window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
    }

    pid_t pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    xcb_atom_t internAtom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection,
                                                               xcb_intern_atom(m_connection,
                                                                               0,
                                                                               uint16_t(std::strlen(
                                                                                   name)),
                                                                               name),
                                                               nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    void discardPendingEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    uint8_t m_damageNotify = 0;
    xcb_atom_t m_netWmPid = XCB_NONE;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program
{
    std::string name;
    std::string path;
    std::vector<Launch> launches;

    double medianOf(double Launch::*field) const
    {
        std::vector<double> values;
        for (const Launch &launch : launches)
            values.push_back(launch.*field);
        return median(values);
    }
};

constexpr std::pair<const char *, double Launch::*> kColumns[] = {
    {"mapped ms", &Launch::mappedMs},
    {"first frame ms", &Launch::firstFrameMs},
    {"RSS MB", &Launch::rssMb},
    {"PSS MB", &Launch::pssMb},
};

void printMedians(const std::vector<Program> &programs, int runs)
{
    std::printf("%d-byte CP932 file open; medians of %d runs each, after one warm-up run\n",
                kSampleBytes,
                runs);
    std::printf("%-14s", "");
    for (const auto &[title, field] : kColumns)
        std::printf("%16s", title);
    std::printf("\n");
    for (const Program &program : programs) {
        std::printf("%-14s", program.name.c_str());
        for (const auto &[title, field] : kColumns)
            std::printf("%16.1f", program.medianOf(field));
        std::printf("\n");
    }
    for (size_t i = 1; i < programs.size(); ++i) {
        const std::string ratio = programs[i].name + " / " + programs[0].name;
        std::printf("%-14s", ratio.c_str());
        for (const auto &[title, field] : kColumns)
            std::printf("%15.2fx", programs[i].medianOf(field) / programs[0].medianOf(field));
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS SAMPLE NAME=PROGRAM...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string sample = argv[2];
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        const std::string spec = argv[i];
        const size_t equals = spec.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "not NAME=PROGRAM: %s\n", argv[i]);
            return 2;
        }
        programs.push_back({spec.substr(0, equals), spec.substr(equals + 1), {}});
    }
    std::ofstream(sample, std::ios::binary) << sampleFile();

    Display display;
    for (int run = 0; run <= runs; ++run) {
        for (Program &program : programs) {
            const std::optional<Launch> launch = display.launch(program.path, sample);
            if (!launch)
                return 1;
            std::fprintf(stderr,
                         "%s run %d: mapped %.1f ms, first frame %.1f ms, RSS %.1f MB, "
                         "PSS %.1f MB\n",
                         program.name.c_str(),
                         run,
                         launch->mappedMs,
                         launch->firstFrameMs,
                         launch->rssMb,
                         launch->pssMb);
            if (run > 0) // run 0 warms the caches
                program.launches.push_back(*launch);
        }
    }
    printMedians(programs, runs);
    return 0;
}
