// Printing through a real print queue: a private CUPS server of the test's
// own with a CUPS-PDF queue, printed on through QPrinter as the print
// dialog leaves it, and the PDF that comes out of the queue measured.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "calibrationwindow.h"
#include "datamodule.h"
#include "outline.h"
#include "pdf_pages.h"
#include "pdfjob.h"
#include "render.h"
#include "sheetmap.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Box;
using test::DarkBox;
using test::Mm;
using test::Page;
using test::Px;
using test::Render;
using test::TempDir;

// The output of a command, with its exit status.
std::string Run(const std::string& command, int* status = nullptr) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int rc = pclose(pipe);
        if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    } else if (status) {
        *status = -1;
    }
    return out;
}

// A CUPS server of its own: configuration, spool, logs and socket in a
// temporary folder, one CUPS-PDF queue writing into that folder.
//
// Safe on a developer's machine: the server runs as root, so its socket lies
// in a folder only root may enter (no other user can reach the server to add
// a queue); the CUPS-PDF backend, which reads its settings only from
// /etc/cups, sees a folder of the test's own there, in a mount namespace of
// the server's own, so nothing is written under /etc, and the queue spools
// into the test's folder, not the system's. A watcher process removes the
// folder when the test ends in any way, killed included, and each start
// removes what runs that died before the watcher could left behind.
class PrivateCups {
public:
    static constexpr const char* kFolderPrefix = "vorna-cups-";

    // Folders of runs whose process no longer runs (and settings files that
    // earlier versions of this test left under /etc/cups).
    static void RemoveLeftovers() {
        std::error_code ec;
        auto dead = [](const std::string& digits) {
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
            const pid_t pid = static_cast<pid_t>(std::stol(digits));
            return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
        };
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(kFolderPrefix, 0) != 0) continue;
            const std::string rest = name.substr(std::string(kFolderPrefix).size());
            if (dead(rest.substr(0, rest.find('-')))) fs::remove_all(e.path(), ec);
        }
        for (const auto& e : fs::directory_iterator("/etc/cups", ec)) {
            const std::string name = e.path().filename().string();
            const std::string mark = "cups-pdf-vornatest";
            if (name.rfind(mark, 0) == 0 && name.size() > mark.size() + 5 &&
                name.compare(name.size() - 5, 5, ".conf") == 0 &&
                dead(name.substr(mark.size(), name.size() - mark.size() - 5)))
                fs::remove(e.path(), ec);
        }
    }

    // Empty when the server runs with its queue; otherwise why it does not.
    std::string Start() {
        if (geteuid() != 0) return "the CUPS-PDF backend runs only for root";
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf",
                                 "/usr/bin/unshare", "/bin/mount"})
            if (!fs::exists(tool)) return std::string(tool) + " is not installed";
        int status = -1;
        const std::string probe = Run("/usr/bin/unshare --mount --propagation private /bin/true", &status);
        if (status != 0) return "no mount namespace of its own can be made for the server: " + probe;
        RemoveLeftovers();
        std::string templ = (fs::temp_directory_path() / (kFolderPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
        if (!mkdtemp(templ.data())) return "no temporary folder";
        root_ = templ;
        Watch();
        const fs::path root = root_;
        // The filters run as the CUPS user and read the spool through here.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"cache", "state", "spool", "log", "out", "etc-cups", "pdf-spool", "socket"})
            fs::create_directories(root / sub);
        fs::create_directories(root / "spool/tmp");
        fs::permissions(root / "spool/tmp", fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(root / "socket", fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(root / "pdf-spool", fs::perms::all | fs::perms::sticky_bit);
        socket_ = root / "socket/cups.sock";
        // Only the owner (root, who started it) may administer the server, as a
        // second guard behind the socket's folder.
        test::WriteFile(root / "cupsd.conf",
                        "Listen " + socket_.string() +
                            "\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n"
                            "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class "
                            "CUPS-Delete-Class CUPS-Set-Default CUPS-Move-Job Pause-Printer Resume-Printer "
                            "Set-Printer-Attributes Enable-Printer Disable-Printer Purge-Jobs>\n"
                            "    Require user root\n    Order deny,allow\n  </Limit>\n"
                            "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        test::WriteFile(root / "cups-files.conf",
                        "ServerRoot " + root.string() + "\nRequestRoot " + (root / "spool").string() +
                            "\nTempDir " + (root / "spool/tmp").string() + "\nCacheDir " +
                            (root / "cache").string() + "\nStateDir " + (root / "state").string() +
                            "\nAccessLog " + (root / "log/access_log").string() + "\nErrorLog " +
                            ErrorLog().string() + "\nPageLog " + (root / "log/page_log").string() +
                            "\nFileDevice No\n");
        // Seen by the backend as /etc/cups/cups-pdf-<queue>.conf.
        test::WriteFile(root / "etc-cups" / ("cups-pdf-" + queue_ + ".conf"),
                        "Out " + Out().string() + "\nAnonDirName " + Out().string() + "\nSpool " +
                            (root / "pdf-spool").string() + "\nGrp root\nLog " + (root / "log").string() + "\n");
        // Every CUPS client of the test, Qt's included, talks to this server.
        setenv("CUPS_SERVER", socket_.c_str(), 1);

        // Everything the child needs is made before it is forked.
        const std::string etc = (root / "etc-cups").string(), conf = (root / "cupsd.conf").string(),
                          files = (root / "cups-files.conf").string();
        const char* script = "/bin/mount --bind \"$0\" /etc/cups && exec /usr/sbin/cupsd -f -c \"$1\" -s \"$2\"";
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed on its timeout leaves no server behind
            execl("/usr/bin/unshare", "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script,
                  etc.c_str(), conf.c_str(), files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) return "cupsd cannot be started";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string answer;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return "cupsd ended at once: " + LogTail();
            }
            if (fs::exists(socket_)) {
                answer = Run("lpstat -r", &status);
                if (answer.find("scheduler is running") != std::string::npos) break;
                status = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (status != 0) return "cupsd does not answer on its socket: " + answer + LogTail();
        answer = Run("lpadmin -p " + queue_ + " -E -v cups-pdf:/" + queue_ +
                         " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4",
                     &status);
        if (status != 0) return "the PDF queue cannot be made: " + answer;
        return {};
    }

    ~PrivateCups() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        unsetenv("CUPS_SERVER");
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
        if (watcher_ > 0) {
            close(watch_);  // the watcher finds nothing left to remove
            waitpid(watcher_, nullptr, 0);
        }
    }

    const fs::path& Socket() const { return socket_; }
    const std::string& Queue() const { return queue_; }
    const fs::path& Root() const { return root_; }
    fs::path Out() const { return root_ / "out"; }

    // A printer on the queue as the print dialog leaves it when the
    // operator chooses the queue: the queue's name, its A4 paper.
    std::unique_ptr<QPrinter> Printer() const {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(QString::fromStdString(queue_));
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    }

    // Waits until the queue has printed every job and returns the one PDF
    // it wrote, removing nothing; empty after 20 s or when there is none.
    fs::path WaitForPdf() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = -1;
            const std::string pending = Run("lpstat -o " + queue_, &status);
            if (status == 0 && pending.empty()) {
                std::vector<fs::path> pdfs;
                for (const auto& e : fs::directory_iterator(Out()))
                    if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
                EXPECT_LE(pdfs.size(), 1u);
                if (!pdfs.empty()) return pdfs.front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ADD_FAILURE() << "the queue wrote no PDF in 20 s:\n" << Run("lpstat -W all -o " + queue_)
                      << LogTail();
        return {};
    }

    void ClearOut() const {
        for (const auto& e : fs::directory_iterator(Out())) fs::remove_all(e.path());
    }

private:
    // A process that waits for this one to end, however it ends, and then
    // removes the folder: it holds the read end of a pipe whose write end
    // only this process holds, and reads its end of file then.
    void Watch() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        const std::string folder = root_.string();
        const char* script = "cat >/dev/null; [ -d \"$0\" ] && sleep 1; rm -rf \"$0\"";
        watcher_ = fork();
        if (watcher_ == 0) {
            dup2(ends[0], 0);  // without close-on-exec
            execl("/bin/sh", "sh", "-c", script, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[0]);
        if (watcher_ < 0) {
            close(ends[1]);
            return;
        }
        watch_ = ends[1];
    }

    fs::path ErrorLog() const { return root_ / "log/error_log"; }
    std::string LogTail() const {
        return fs::exists(ErrorLog()) ? "\n" + Run("tail -n 20 '" + ErrorLog().string() + "'") : std::string();
    }

    fs::path root_;
    // Named after the process: the tests of a parallel run each have their
    // own server.
    const std::string queue_ = "vornatest" + std::to_string(getpid());
    fs::path socket_;
    pid_t pid_ = -1;
    pid_t watcher_ = -1;
    int watch_ = -1;
};

class CupsPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups_ = new PrivateCups;
        why_ = cups_->Start();
        if (!why_.empty()) {
            delete cups_;
            cups_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override {
        if (!cups_) GTEST_SKIP() << "cupsd could not start, the print queue is not tested: " << why_;
        cups_->ClearOut();
    }

    static PrivateCups* cups_;
    static std::string why_;
};

PrivateCups* CupsPrintTest::cups_ = nullptr;
std::string CupsPrintTest::why_;

TEST_F(CupsPrintTest, NoOtherUserCanReachTheServerAndNothingLiesOutsideItsFolder) {
    const fs::path folder = cups_->Socket().parent_path();
    EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // As another user: neither asking nor adding a queue reaches the server.
    int status = -1;
    const std::string as = "/usr/sbin/runuser -u nobody -- ";
    const std::string added = vorna::Run(as + "/usr/sbin/lpadmin -h " + cups_->Socket().string() +
                                      " -p vornaintruder -E -v file:/dev/null", &status);
    EXPECT_NE(status, 0) << added;
    const std::string asked = vorna::Run(as + "/usr/bin/lpstat -h " + cups_->Socket().string() + " -r");
    EXPECT_EQ(asked.find("scheduler is running"), std::string::npos) << asked;
    EXPECT_NE(vorna::Run("lpstat -h " + cups_->Socket().string() + " -r").find("scheduler is running"), std::string::npos);
    EXPECT_EQ(vorna::Run("lpstat -v").find("vornaintruder"), std::string::npos);
    // The backend's settings are the test's own, seen only by its server
    // (other runs on the machine, of other versions, are not looked at).
    EXPECT_FALSE(fs::exists("/etc/cups/cups-pdf-" + cups_->Queue() + ".conf"));
    EXPECT_TRUE(fs::exists(cups_->Root() / "etc-cups" / ("cups-pdf-" + cups_->Queue() + ".conf")));
}

TEST_F(CupsPrintTest, ATiledTemplateComesOutOfTheQueueAsTheTemplateFile) {
    test::ProgramDir p;
    Outline square;
    OutlineEntity e;
    e.polyline.vertices = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    square.entities = {e};
    fs::create_directories(p.Path() / "S/5");
    WriteOutlineFile(p.Path() / "S/5/65.STA", square);
    TdmVorna dm{p.Path()};
    dm.Slab().iBLat = 10;
    dm.Slab().iBSup = 5;
    // Two rows of three squares: 330 mm wide and 320 mm tall, four A4 sheets.
    // A print takes the list up, so each print is given it afresh.
    const auto list = [&dm] {
        dm.Print().lstStampa.clear();
        for (double y : {5.0, 220.0})
            for (double x : {10.0, 120.0, 230.0}) dm.Print().lstStampa.push_back({"S\\5\\65.STA", x, y, 100, 100, 1});
    };

    // What the main window's print does on the printer the operator chose.
    list();
    const auto printer = cups_->Printer();
    {
        QtPrintJob job(*printer);
        PrintTemplate(dm.Messaggi, dm.Template(), dm.ProgramDirectory(), job, {}, {}, false);
    }
    const fs::path printed = cups_->WaitForPdf();
    ASSERT_FALSE(printed.empty());

    // The same template written straight to a file, where it is known true.
    TempDir out;
    list();
    PrintPdfTemplate(dm.Messaggi, dm.Template(), dm.ProgramDirectory(), out / "file.pdf",
                     Paper::A4, {});
    const std::vector<Page> expected = Render(out / "file.pdf", out);
    const std::vector<Page> pages = Render(printed, out);
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_NEAR(Mm(pages[i].width), 210, 0.5);
        EXPECT_NEAR(Mm(pages[i].height), 297, 0.5);
        // Every sheet has its registration mark, in its corner.
        const Box mark = DarkBox(pages[i], Px(4.5), Px(2), Px(5.5), Px(3));
        EXPECT_FALSE(mark.Empty());
        // Everything on the page lies where the file has it.
        const Box want = DarkBox(expected[i], 0, 0, expected[i].width, expected[i].height);
        const Box got = DarkBox(pages[i], 0, 0, pages[i].width, pages[i].height);
        ASSERT_FALSE(got.Empty());
        EXPECT_NEAR(Mm(got.left), Mm(want.left), 0.5);
        EXPECT_NEAR(Mm(got.top), Mm(want.top), 0.5);
        EXPECT_NEAR(Mm(got.right), Mm(want.right), 0.5);
        EXPECT_NEAR(Mm(got.bottom), Mm(want.bottom), 0.5);
    }
    // The second band's squares, whole on their sheet, at true height;
    // the lines are 0.2 mm wide. Above the ruler along the bottom edge.
    const Box band = DarkBox(pages[2], Px(20), Px(4), pages[2].width, Px(280));
    ASSERT_FALSE(band.Empty());
    EXPECT_NEAR(Mm(band.bottom - band.top + 1) - 0.2, 100, 0.5);
}

TEST_F(CupsPrintTest, TheCalibrationSquareComesOutOfTheQueueThroughTheSavedFactors) {
    test::DemoProgram program;
    test::FakePrompter prompter;
    TdmVorna dm(program.Path());
    dm.ReadScaleFactors();
    const auto printer = cups_->Printer();
    TfrTest window(dm, nullptr, printer.get());
    window.show();
    test::Type(window, "edFattoreScalaX", "1.02");
    test::Type(window, "edFattoreScalaY", "0.98");
    test::Click(window, "btSalva");
    test::Click(window, "btStampa");
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    EXPECT_EQ(prompter.Dialogs("save-file"), 0);  // a queue, not a file
    const fs::path printed = cups_->WaitForPdf();
    ASSERT_FALSE(printed.empty());

    TempDir out;
    const std::vector<Page> pages = Render(printed, out);
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    EXPECT_NEAR(Mm(page.width), 210, 0.5);
    EXPECT_NEAR(Mm(page.height), 297, 0.5);
    const Box box = DarkBox(page, 0, 0, page.width, page.height);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(Mm(box.right - box.left), 102, 0.5);
    EXPECT_NEAR(Mm(box.bottom - box.top), 98, 0.5);
    // Centred on the sheet.
    EXPECT_NEAR(Mm(box.left + box.right) / 2, Mm(page.width) / 2, 0.5);
    EXPECT_NEAR(Mm(box.top + box.bottom) / 2, Mm(page.height) / 2, 0.5);
}

}  // namespace
}  // namespace vorna
