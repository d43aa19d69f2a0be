/*
 * Drives an Updater node through checking, installing, restarting and cleaning up, against a local
 * UpdateServer and a small fake executable in a temporary folder. The fixture collects the node's
 * signals in offers, texts and failures, and steps the scene tree until the updater is idle.
 * Failing installs share one parameterised test that expects a single failure text and an
 * untouched executable. Rules that need no node, such as which addresses are allowed, are tested
 * directly, and the last test writes a new executable under a file size limit in a helper process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/scene_tree.hpp"
#include "engine/http/tcp_listener.hpp"
#include "engine/io/file_ops.hpp"
#include "src/net/net.hpp"
#include "src/net/updater.hpp"
#include "tests/updater/update_files.hpp"
#include "tests/updater/update_server.hpp"
#include "tests/support/socket_wait.hpp"

namespace fs = std::filesystem;
using namespace tarku;
using namespace tarku::test;

namespace {

// The two contents differ, so reading the file at exe tells which build holds the name. NEW_EXE
// need not run; the restart test that needs a working program packs its own script.
const std::string OLD_EXE = "#!/bin/sh\necho velho\n";
const std::string NEW_EXE = "executável novo \x01\x02\x03";

// A port nobody listens on: bound once for a free number, then closed.
int closed_port() {
    engine::TcpListener listener;
    EXPECT_EQ(listener.listen(0, "127.0.0.1"), "");
    return listener.local_port();
}

// Built once and kept, so that separate calls for the bytes and for the digest agree. Zip entries
// carry a modification time, so an archive built again later could have another digest.
const std::string& good_zip() {
    static const std::string archive = make_zip({{"Tarku.exe", NEW_EXE}, {"LEIAME.txt", "oi"}});
    return archive;
}

// The digest 00 matches no archive, which is enough here: the tests using this text look at offers
// and never install the build it describes.
std::string manifest_json(int version, const std::string& zip) {
    return "{\"version\": " + std::to_string(version) + ", \"zip\": \"" + zip + "\", \"sha256\": \"00\"}";
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        exe = (folder / "Tarku.exe").string();
        write_bytes(exe, OLD_EXE);
        // 0750 differs from the usual mode of a newly written file, so the tests can see whether
        // the new executable took over the old one's bits.
        fs::permissions(exe, fs::perms(0750));
        updater = add_updater();
    }
    void TearDown() override { fs::remove_all(folder); }

    // The tree owns the node, and the returned pointer is good until the node is removed. All
    // updaters of a test report into the same three vectors, so an empty vector speaks for each of
    // them.
    Updater* add_updater() {
        auto node = std::make_unique<Updater>();
        node->exe_path = exe;
        Updater* added = tree.root()->add_child(std::move(node));
        added->update_available.connect([this](int v) { offers.push_back(v); });
        added->progress.connect([this](const std::string& t) { texts.push_back(t); });
        added->failed.connect([this](const std::string& r) { failures.push_back(r); });
        return added;
    }

    // The updater's requests run on a worker: the bound is the generous socket wait.
    void frames_until(const std::function<bool()>& done) {
        // The step given to wait_until runs one frame. When the condition already holds, no frame
        // runs at all.
        if (!done()) test_support::wait_until(done, [&] { tree.frame(1.0 / 60.0); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.frame(1.0 / 60.0);
    }

    // Offers `archive` at /update.zip under the digest `sha256` (its own when empty).
    void offer(const std::string& archive, std::string sha256 = "", UpdateServer::Reply reply = {}) {
        // Overwrites whatever body the caller passed: `reply` is there for the status, the
        // chunking and the pacing, which is why callers leave its body empty.
        reply.body = archive;
        server.route("/update.zip", reply);
        offer_at(server.url("/update.zip"), sha256.empty() ? sha256_hex(archive) : sha256);
    }
    void offer_at(const std::string& zip_url, const std::string& sha256) {
        // Sets the manifest directly, as build 19 without a name, so the install tests do not
        // depend on check().
        updater->latest = UpdateManifest{19, zip_url, sha256, std::nullopt};
    }

    // An install that is turned down at once leaves busy() false, and then the wait ends without a
    // frame.
    void install_and_wait() {
        updater->install();
        frames_until([this] { return !updater->busy(); });
    }

    // How many size reports arrive depends on the timing of the download, so sequences are
    // compared without them.
    std::vector<std::string> texts_without_sizes() const {
        std::vector<std::string> out;
        for (const std::string& t : texts)
            if (!t.starts_with("Baixando: ")) out.push_back(t);
        return out;
    }

    bool archive_left() const { return engine::FileOps::exists(updater->archive_path()); }

    engine::SceneTree tree;
    UpdateServer server;
    fs::path folder;
    std::string exe;
    Updater* updater = nullptr;
    std::vector<int> offers;
    std::vector<std::string> texts;
    std::vector<std::string> failures;
};

// --- check -------------------------------------------------------------------

TEST_F(UpdaterTest, FailedOrOutdatedChecksStaySilent) {
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    // The 500 carries a manifest that would be offered with status 200, so the status alone must
    // stop it. The last case names the running version, which is not newer than itself.
    const Case cases[] = {
        {"a 500", 500, manifest_json(18, "http://127.0.0.1/u.zip")},
        {"no object", 200, "[18]"},
        {"no JSON", 200, "versão 18"},
        {"missing zip", 200, R"({"version": 18, "sha256": "00"})"},
        {"missing sha256", 200, R"({"version": 18, "zip": "http://127.0.0.1/u.zip"})"},
        {"version as text", 200, R"({"version": "18", "zip": "http://127.0.0.1/u.zip", "sha256": "00"})"},
        {"the own version", 200, manifest_json(Net::VERSION, "http://127.0.0.1/u.zip")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = "/latest" + std::to_string(n++) + ".json";
        server.route(path, {c.status, c.body});
        // A new updater and a new path for each case keep the request count at 1 and leave no
        // state from the case before.
        Updater* fresh = add_updater();
        fresh->check(server.url(path));
        // checking() must be true as soon as check() returns; otherwise the wait below could end
        // before the request had begun.
        EXPECT_TRUE(fresh->checking());
        frames_until([&] { return !fresh->checking(); });
        EXPECT_EQ(server.requests(path), 1);
        EXPECT_FALSE(fresh->checking());
        EXPECT_TRUE(offers.empty());
    }
}

TEST_F(UpdaterTest, UnreachableOrRefusedManifestAddressesStaySilent) {
    // This address is allowed and fails only at connecting, so it needs frames to finish. Those in
    // the loop are turned down inside check() itself, and checking() is false without a single
    // frame.
    updater->check("http://127.0.0.1:" + std::to_string(closed_port()) + "/downloads/latest.json");
    frames_until([&] { return !updater->checking(); });
    // Plain http only on this machine; anything else never leaves it.
    for (const char* url : {"http://example.com/downloads/latest.json", "ftp://127.0.0.1/latest.json", ""}) {
        updater->check(url);
        EXPECT_FALSE(updater->checking()) << url;
    }
    EXPECT_FALSE(updater->latest);
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(UpdaterTest, ANewerBuildIsOfferedOnce) {
    server.route("/downloads/latest.json", {200, manifest_json(18, "http://127.0.0.1/u.zip")});
    updater->check(server.url("/downloads/latest.json"));
    frames_until([&] { return !updater->checking(); });
    // Extra frames after the check has ended give a repeated offer the chance to show up.
    frames(5);
    EXPECT_EQ(offers, std::vector<int>{18});
    ASSERT_TRUE(updater->latest);
    EXPECT_EQ(updater->latest->version, 18);
    EXPECT_EQ(updater->latest->display_version(), "build 18");
    EXPECT_TRUE(texts.empty());
}

TEST_F(UpdaterTest, TheManifestAddressIsOnTheDownloadSite) {
    // Ties the updater's own address to the site that Net reports, so changing one without the
    // other fails here.
    EXPECT_EQ(std::string(Updater::UPDATE_URL), Net::download_site() + "/latest.json");
    EXPECT_TRUE(std::string_view(Updater::UPDATE_URL).starts_with("https://"));
    EXPECT_TRUE(std::string_view(Updater::UPDATE_URL).ends_with("/downloads/latest.json"));
}

TEST(UpdaterSupport, OnlyTheReleasedWindowsBuildWithADisplayUpdates) {
    // Each bit stands for one condition, so the loop covers all eight combinations. Only 7 has the
    // three set; 6, for example, is a released build with a display that is not on Windows.
    for (int bits = 0; bits < 8; ++bits) {
        const bool windows = bits & 1, released = bits & 2, display = bits & 4;
        EXPECT_EQ(Updater::supported_on(windows, released, display), bits == 7)
            << "windows " << windows << " released " << released << " display " << display;
    }
    // Whatever the build type, the swap is Windows-only.
    if (!Updater::WINDOWS_BUILD) {
        EXPECT_FALSE(Updater::supported());
    }
}

TEST(UpdaterUrl, ManifestAddressesMustBeHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Loopback covers the whole 127 block, not just its best known address. The host must match as
    // a whole: a name that merely begins with the loopback digits is another machine, and what
    // stands before an @ is user info, so the host is what follows it. User info is refused over
    // https too.
    const Case cases[] = {
        {"https://tarku.app/downloads/latest.json", true},
        {"HTTPS://tarku.app/downloads/latest.json", true},
        {"http://127.0.0.1:8080/latest.json", true},
        {"http://127.9.8.7/latest.json", true},
        {"http://localhost/latest.json", true},
        {"http://[::1]:80/latest.json", true},
        {"http://tarku.app/downloads/latest.json", false},
        {"http://127.0.0.1.evil.example/latest.json", false},
        {"http://127.0.0.1@evil.example/latest.json", false},
        {"http://127.0.0.1\\@evil.example/latest.json", false},
        {"http://1270.0.0.1/latest.json", false},
        {"https://user@tarku.app/latest.json", false},
        {"file:///etc/passwd", false},
        {"tarku.app/latest.json", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Updater::manifest_url_allowed(c.url), c.allowed) << c.url;
}

// --- install: failures ---------------------------------------------------------

class UpdaterFailure;

// `arrange` runs after SetUp and before the install. `name` becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores; `reason` is the exact text of the one
// failure expected.
struct FailureCase {
    const char* name;
    std::function<void(UpdaterFailure&)> arrange;
    std::string reason;
};

// Makes the second rename (the new file taking the executable's name) fail once.
class SecondRenameFails : public engine::FileOps {
public:
    bool rename(const std::string& from, const std::string& to) override {
        // The first rename, which moves the old executable aside, goes through. The second is
        // refused without touching the disk, and from the third on they work again, so the old
        // executable can get its name back.
        if (++_renames == 2) return false;
        return FileOps::rename(from, to);
    }

private:
    int _renames = 0;
};

// The arrange functions are plain lambdas outside the class and cannot reach the fixture's
// protected members, so this class opens the ones they need. failing_files is a member because the
// updater is handed its address and uses it after the lambda has returned.
class UpdaterFailure : public UpdaterTest, public ::testing::WithParamInterface<FailureCase> {
public:
    using UpdaterTest::offer;
    using UpdaterTest::offer_at;
    fs::path& dir() { return folder; }
    Updater& updater_node() { return *updater; }
    SecondRenameFails failing_files;
};

TEST_P(UpdaterFailure, StopsWithItsTextAndLeavesTheGameAlone) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    install_and_wait();
    EXPECT_FALSE(updater->busy());
    // Comparing the whole vector also shows that the failure was reported once and not repeated.
    EXPECT_EQ(failures, std::vector<std::string>{c.reason});
    EXPECT_EQ(read_bytes(exe), OLD_EXE);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0750));
    EXPECT_FALSE(archive_left());
}

// The cases roughly follow the course of an install: the write test, the download, the digest,
// opening the archive, finding the executable, writing it and swapping it in.
const FailureCase FAILURE_CASES[] = {
    {"WriteTestBlocked",
     [](UpdaterFailure& f) {
         // A folder in the probe's place stops even root from writing it.
         fs::create_directory(f.dir() / ".tarku_write_test");
         f.offer(good_zip());
     },
     std::string(Updater::MSG_NO_PERMISSION)},
    {"DownloadCannotStart",
     [](UpdaterFailure& f) { f.offer_at("ftp://127.0.0.1/u.zip", sha256_hex(good_zip())); },
     std::string(Updater::MSG_DOWNLOAD_NOT_STARTED)},
    {"NotFound",
     [](UpdaterFailure& f) {
         f.offer(good_zip());
         // The server has no route under the changed name and answers 404, which the text shows
         // after the slash. A refused connection never gets an HTTP status, so the next case has 0
         // there.
         f.updater_node().latest->zip += ".sumiu";
     },
     "O download da atualização falhou (0/404)."},
    {"ConnectionRefused",
     [](UpdaterFailure& f) {
         f.offer_at(
             "http://127.0.0.1:" + std::to_string(closed_port()) + "/u.zip", sha256_hex(good_zip()));
     },
     "O download da atualização falhou (7/0)."},
    {"WrongDigest", [](UpdaterFailure& f) { f.offer(good_zip(), sha256_hex("outro")); },
     std::string(Updater::MSG_CORRUPTED)},
    {"NoZip", [](UpdaterFailure& f) { f.offer("isto não é um zip"); },
     std::string(Updater::MSG_CANNOT_OPEN)},
    {"NoExecutable", [](UpdaterFailure& f) { f.offer(make_zip({{"LEIAME.txt", "oi"}})); },
     "A atualização não tem o Tarku.exe."},
    {"ExecutableNotAtTheRoot",
     [](UpdaterFailure& f) { f.offer(make_zip({{"bin/Tarku.exe", NEW_EXE}})); },
     "A atualização não tem o Tarku.exe."},
    {"ExecutableOtherCase",
     [](UpdaterFailure& f) { f.offer(make_zip({{"tarku.exe", NEW_EXE}})); },
     "A atualização não tem o Tarku.exe."},
    {"EmptyExecutable", [](UpdaterFailure& f) { f.offer(make_zip({{"Tarku.exe", ""}})); },
     "A atualização não tem o Tarku.exe."},
    {"FolderAtNewPath",
     [](UpdaterFailure& f) {
         // A folder cannot be opened for writing as a file, so the new executable has nowhere to
         // go.
         fs::create_directory(f.updater_node().new_path());
         f.offer(good_zip());
     },
     std::string(Updater::MSG_CANNOT_WRITE)},
    {"FolderAtOldPath",
     [](UpdaterFailure& f) {
         fs::create_directory(f.updater_node().old_path());
         // The file inside matters: a plain remove takes an empty folder away but fails on a
         // filled one.
         write_bytes(f.updater_node().old_path() + "/dentro", "x");
         f.offer(good_zip());
     },
     std::string(Updater::MSG_SWAP_IN_USE)},
    {"NewExecutableCannotTakeItsPlace",
     [](UpdaterFailure& f) {
         f.updater_node().set_file_ops(&f.failing_files);
         f.offer(good_zip());
     },
     std::string(Updater::MSG_SWAP_FAILED)},
};

INSTANTIATE_TEST_SUITE_P(Install, UpdaterFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(UpdaterTest, AFailedSwapGivesTheOldExecutableItsNameBack) {
    // Must outlive the install, since the updater keeps using it through the pointer set below.
    SecondRenameFails files;
    updater->set_file_ops(&files);
    offer(good_zip());
    install_and_wait();
    EXPECT_EQ(failures, std::vector<std::string>{std::string(Updater::MSG_SWAP_FAILED)});
    EXPECT_EQ(read_bytes(exe), OLD_EXE);
    EXPECT_FALSE(fs::exists(updater->old_path()));
    // Left for the next start's clean-up.
    EXPECT_EQ(read_bytes(updater->new_path()), NEW_EXE);
    // The updater is idle again and the next try succeeds.
    updater->set_file_ops(nullptr);
    failures.clear();
    // The manifest and the route are still in place. This try also meets the new file left by the
    // first one and has to write over it.
    install_and_wait();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(read_bytes(exe), NEW_EXE);
}

TEST_F(UpdaterTest, TheWriteTestLeavesAnEarlierArchiveAlone) {
    fs::create_directory(folder / ".tarku_write_test");
    // This install stops at the write test, before it has downloaded anything, so the archive
    // lying there is not its own and must survive. The failures after that step do delete the
    // archive.
    write_bytes(updater->archive_path(), "de antes");
    offer(good_zip());
    install_and_wait();
    EXPECT_EQ(failures, std::vector<std::string>{std::string(Updater::MSG_NO_PERMISSION)});
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(server.requests("/update.zip"), 0);
    EXPECT_EQ(read_bytes(updater->archive_path()), "de antes");
}

// --- install: success ----------------------------------------------------------

TEST_F(UpdaterTest, ASuccessfulInstallSwapsTheExecutable) {
    // The second round finds the old build that the first one left at old_path, so the swap must
    // also cope with a leftover there. It also shows that the digest is compared without regard to
    // case.
    for (bool upper_case_digest : {false, true}) {
        SCOPED_TRACE(upper_case_digest ? "upper-case digest" : "lower-case digest");
        write_bytes(exe, OLD_EXE);
        fs::permissions(exe, fs::perms(0750));
        texts.clear();
        std::string digest = sha256_hex(good_zip());
        if (upper_case_digest)
            for (char& ch : digest) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        offer(good_zip(), digest);
        install_and_wait();
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(read_bytes(exe), NEW_EXE);
        // The restarted build must be able to run.
        EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0750));
        EXPECT_EQ(read_bytes(updater->old_path()), OLD_EXE);
        EXPECT_FALSE(fs::exists(updater->new_path()));
        EXPECT_FALSE(archive_left());
        // restart_after was not set, so a finished install leaves the game running.
        EXPECT_FALSE(tree.quit_requested());
        EXPECT_EQ(texts_without_sizes(),
                  (std::vector<std::string>{std::string(Updater::MSG_DOWNLOADING),
                                            std::string(Updater::MSG_CHECKING_FILE), std::string(Updater::MSG_DONE)}));
    }
}

TEST_F(UpdaterTest, TheDownloadReportsWholeMegabytesWhenItsSizeIsKnown) {
    // Stored uncompressed, the 3 MiB of noise plus the zip headers come to between 3 and 4 MiB, so
    // the total is shown as 3.
    std::string archive = make_zip({{"Tarku.exe", noise_bytes(3 * 1048576, 7)}});
    ASSERT_LT(archive.size(), size_t(4 * 1048576));
    // Twelve pieces of 256 KiB and a small rest, 50 ms apart, take about 600 ms. Each whole
    // megabyte then stands for some 200 ms, long enough for a frame to report it.
    offer(archive, "", {200, "", false, 256 * 1024, 50});
    install_and_wait();
    EXPECT_TRUE(failures.empty());
    std::vector<std::string> sizes;
    for (const std::string& t : texts)
        if (t.starts_with("Baixando: ")) sizes.push_back(t);
    ASSERT_GE(sizes.size(), 3u);
    for (const char* expected : {"Baixando: 1 de 3 MB", "Baixando: 2 de 3 MB"})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), expected), sizes.end()) << expected;
    EXPECT_EQ(texts.front(), Updater::MSG_DOWNLOADING);
    // Sorting as text works because the total stays the same and the counts have a single digit.
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
}

TEST_F(UpdaterTest, AChunkedDownloadShowsNoSizes) {
    offer(good_zip(), "", {200, "", true, 64, 5});
    install_and_wait();
    EXPECT_TRUE(failures.empty());
    // The two are equal only if the filter found no size report to drop.
    EXPECT_EQ(texts, texts_without_sizes());
    EXPECT_EQ(read_bytes(exe), NEW_EXE);
}

TEST_F(UpdaterTest, RestartStartsTheNewBuildAndQuits) {
    fs::path marker = folder / "rodou";
    std::string script = "#!/bin/sh\necho novo > '" + marker.string() + "'\n";
    offer(make_zip({{"Tarku.exe", script}}));
    updater->restart_after = true;
    install_and_wait();
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(tree.quit_requested());
    // The new build runs on its own after the install is over, so its marker file may take a while
    // to appear.
    test_support::wait_until([&] { return fs::exists(marker); }, {}, test_support::SOCKET_WAIT_MS, 10);
    EXPECT_EQ(read_bytes(marker), "novo\n");
    // Reaps the started build so that it does not stay behind as a zombie. WNOHANG keeps the loop
    // from blocking on a child that is still running.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

TEST_F(UpdaterTest, ANewBuildThatCannotStartKeepsTheGameOpen) {
    // Not executable, and the new file takes these bits over.
    fs::permissions(exe, fs::perms(0640));
    offer(good_zip());
    updater->restart_after = true;
    install_and_wait();
    // The swap itself worked, so the new build is in place and the done text was sent. Only the
    // start failed, and quitting then would leave the player with no game running.
    EXPECT_EQ(read_bytes(exe), NEW_EXE);
    EXPECT_EQ(texts.back(), Updater::MSG_DONE);
    EXPECT_EQ(failures, std::vector<std::string>{std::string(Updater::MSG_NOT_RESTARTED)});
    EXPECT_FALSE(tree.quit_requested());
}

TEST_F(UpdaterTest, CleanupRemovesTheLeftoversOnly) {
    write_bytes(updater->old_path(), "velho");
    write_bytes(updater->new_path(), "meio");
    write_bytes(updater->archive_path(), "zip");
    write_bytes(folder / "outro.txt", "fica");
    updater->cleanup();
    EXPECT_FALSE(fs::exists(updater->old_path()));
    EXPECT_FALSE(fs::exists(updater->new_path()));
    EXPECT_FALSE(archive_left());
    EXPECT_EQ(read_bytes(exe), OLD_EXE);
    EXPECT_EQ(read_bytes(folder / "outro.txt"), "fica");
    updater->cleanup();  // nothing left: nothing happens
    EXPECT_EQ(read_bytes(exe), OLD_EXE);
}

TEST_F(UpdaterTest, AnInstallUnderWayIgnoresInstallAndCheck) {
    server.route("/latest.json", {200, manifest_json(30, server.url("/outro.zip"))});
    offer(good_zip(), "", {200, "", false, 512, 20});
    updater->install();
    // The updater must be busy before any frame has run, so the second install() and the check()
    // below are sure to meet an install under way.
    ASSERT_TRUE(updater->busy());
    updater->install();
    updater->check(server.url("/latest.json"));
    EXPECT_FALSE(updater->checking());
    frames_until([this] { return !updater->busy(); });
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(server.requests("/update.zip"), 1);
    EXPECT_EQ(server.requests("/latest.json"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(Updater::MSG_DOWNLOADING)), 1);
    EXPECT_TRUE(offers.empty());
    // Build 30 from the ignored check must not replace the manifest being installed.
    EXPECT_EQ(updater->latest->version, 19);
}

TEST_F(UpdaterTest, NothingToInstallWithoutAManifest) {
    updater->install();
    EXPECT_FALSE(updater->busy());
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(UpdaterTest, FreeingTheUpdaterCancelsItsDownload) {
    // The zip headers and names alone take 212 bytes, so at 64 bytes a piece the body needs at
    // least four pieces, 100 ms apart. That leaves time to remove the updater in mid-download.
    offer(good_zip(), "", {200, "", false, 64, 100});
    updater->install();
    // Once the request is counted the server has taken it up, so the removal below cancels a
    // running download and not one still to begin.
    frames_until([this] { return server.requests("/update.zip") == 1; });
    texts.clear();
    // remove_child hands the node back, and reset() destroys it here. `updater` must not be used
    // after this line, which is why the archive's name is spelled out below.
    tree.root()->remove_child(updater).reset();
    // The server counts a connection that ends before its body was sent, so this shows that
    // destroying the node closed the download.
    frames_until([this] { return server.closed_early() == 1; });
    EXPECT_EQ(server.closed_early(), 1);
    EXPECT_FALSE(fs::exists(folder / "Tarku.update.zip"));
    EXPECT_EQ(read_bytes(exe), OLD_EXE);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(failures.empty());
}

// --- a full disk while the new executable is written -----------------------------

// Runs in the helper process: 0 when the short write was refused and left no file.
int write_on_a_full_disk(const std::string& new_path, const std::string& entry, const std::string& exe) {
    // Past RLIMIT_FSIZE a write raises SIGXFSZ, which would kill the process; with the signal
    // ignored, the write fails with an error, as it would on a full disk. The limit stays for the
    // rest of the process, so this must not run in the main one.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    // Exit code 1 means the short write was reported as a success, 2 that it was reported as
    // failed but left its file behind.
    if (Updater::write_new_executable(new_path, entry, exe)) return 1;
    return fs::exists(new_path) ? 2 : 0;
}

TEST(UpdaterWrite, AShortNewExecutableIsDeleted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The helper runs this test again from the top: it takes over the folder
    // of the test that started it instead of making one of its own.
    static constexpr const char* FOLDER_VARIABLE = "TARKU_SHORT_WRITE_FOLDER";
    const char* inherited = std::getenv(FOLDER_VARIABLE);
    fs::path folder = inherited ? fs::path(inherited) : fresh_folder("updater_short_write");
    ::setenv(FOLDER_VARIABLE, folder.c_str(), 1);
    std::string exe = (folder / "Tarku.exe").string();
    // The helper finds this file already written by the test that started it. Sharing the folder
    // also gives both the same new_path, so the check after the helper's exit looks at the place
    // it wrote to.
    if (!inherited) write_bytes(exe, OLD_EXE);
    // Four times the 64 KiB limit, so the write fails part of the way through and not at the
    // start.
    std::string entry = noise_bytes(256 * 1024, 3);
    std::string new_path = exe + std::string(Updater::NEW_SUFFIX);
    // The helper process stands in for a full disk: files stop growing at 64 KiB.
    EXPECT_EXIT(std::_Exit(write_on_a_full_disk(new_path, entry, exe)), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(new_path));
    // Unlimited, the same write succeeds whole.
    EXPECT_TRUE(Updater::write_new_executable(new_path, entry, exe));
    EXPECT_EQ(read_bytes(new_path), entry);
    ::unsetenv(FOLDER_VARIABLE);
    // The helper exits inside EXPECT_EXIT and never gets here, so the shared folder is removed
    // once, by the test that made it.
    fs::remove_all(folder);
}

}  // namespace
