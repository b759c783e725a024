// The splash and about window: the news page probe against a small HTTP
// server on this machine, the titles and pictures, and closing on the timer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

#include "inifile.h"
#include "side_fixture.h"
#include "splashwindow.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::DemoProgram;
using test::Find;

// Answers every request with one status and a small page; or, silent,
// accepts connections and never answers.
class HttpServer {
public:
    explicit HttpServer(int status, bool silent = false) : status_(status), silent_(silent) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                sockets_.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
            }
        });
    }
    QString Address(const QString& path = "/news") const {
        return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    const std::vector<QString>& Requests() const { return requests_; }

private:
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        requests_.push_back(QString::fromLatin1(buffer.left(buffer.indexOf("\r\n"))));
        buffer.clear();
        if (silent_) return;
        const QByteArray body = "<html><body><p>Novit&agrave; " + QByteArray::number(status_) + "</p></body></html>";
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\n";
        if (status_ == 401) reply += "WWW-Authenticate: Basic realm=\"novita\"\r\n";
        reply += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int status_;
    bool silent_;
    std::vector<QTcpSocket*> sockets_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<QString> requests_;
};

// A port on this machine where nothing listens.
QString ClosedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/news").arg(port);
}

class SplashWindowTest : public ::testing::Test {
protected:
    void SetEdition(const char* edition, const QString& standard, const QString& customised) {
        IniFile ini(program / "Vorna.ini");
        ini.WriteString("Vorna", "Personalizzazione", edition);
        ini.WriteString("Vorna", "PaginaNews", standard.toStdString());
        ini.WriteString("Vorna", "PaginaNewsPersonalizzata", customised.toStdString());
    }
    static int Interval(TfrSplash& splash) { return Find<QTimer>(splash, "Timer")->interval(); }

    DemoProgram program;
    test::AnsweringPrompter prompter;
};

TEST_F(SplashWindowTest, ProbeCountsOnly200And401AsReachable) {
    const struct {
        int status;
        bool reachable;
    } cases[] = {{200, true}, {401, true}, {404, false}, {500, false}, {302, false}, {403, false}};
    for (const auto& c : cases) {
        HttpServer server(c.status);
        EXPECT_EQ(TfrSplash::Probe(server.Address()), c.reachable) << c.status;
        ASSERT_EQ(server.Requests().size(), 1u) << c.status;
        EXPECT_EQ(server.Requests()[0], "GET /news HTTP/1.1");
    }
    for (const char* address : {"", "not an address", "ftp://127.0.0.1/news", "http://"})
        EXPECT_FALSE(TfrSplash::Probe(address)) << address;
}

TEST_F(SplashWindowTest, NewsPageOfTheEditionIsShownForLongerWhenItAnswers) {
    const struct {
        const char* edition;
        int status;
        bool shown;
    } cases[] = {
        {"0", 200, true}, {"1", 200, true}, {"0", 401, true}, {"1", 401, true},
        {"0", 404, false}, {"1", 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("edition ") + c.edition + ", status " + std::to_string(c.status));
        HttpServer edition(c.status);
        HttpServer other(200);
        const bool customised = std::string(c.edition) == "1";
        SetEdition(c.edition, customised ? other.Address() : edition.Address(),
                   customised ? edition.Address() : other.Address());
        TfrSplash splash(program.Path());
        splash.show();
        EXPECT_EQ(splash.NewsShown(), c.shown);
        EXPECT_EQ(Interval(splash), c.shown ? 7000 : 3000);
        EXPECT_TRUE(Find<QTimer>(splash, "Timer")->isActive());
        EXPECT_TRUE(other.Requests().empty());  // the other edition's page is never asked
        auto* browser = Find<QTextBrowser>(splash, "WebBrowser1");
        EXPECT_EQ(browser->isVisible(), c.shown);
        EXPECT_EQ(browser->focusPolicy(), Qt::NoFocus);
        if (c.shown) {
            EXPECT_EQ(browser->geometry(), splash.rect());
            // The page is loaded with "?a" after the probe.
            EXPECT_TRUE(QTest::qWaitFor([&] { return browser->toPlainText().contains("Novità"); }, 5000))
                << browser->toPlainText().toStdString();
            ASSERT_EQ(edition.Requests().size(), 2u);
            EXPECT_EQ(edition.Requests()[1], "GET /news?a HTTP/1.1");
        } else {
            EXPECT_EQ(edition.Requests().size(), 1u);
        }
    }
}

TEST_F(SplashWindowTest, PageThatDoesNotAnswerIsGivenUpWithinTheProbeTime) {
    HttpServer silent(200, true);
    const struct {
        const char* what;
        QString address;
    } cases[] = {{"silent server", silent.Address()}, {"closed port", ClosedAddress()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetEdition("0", c.address, c.address);
        QElapsedTimer clock;
        clock.start();
        TfrSplash splash(program.Path());
        EXPECT_LT(clock.elapsed(), TfrSplash::kProbeTimeout + 1500);
        EXPECT_FALSE(splash.NewsShown());
        EXPECT_EQ(Interval(splash), 3000);
    }
    EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(SplashWindowTest, TitleAndPicturesByEdition) {
    HttpServer server(404);
    const struct {
        const char* edition;
        const char* title;
        bool probed;
    } cases[] = {{"0", "Vorna Brisko", true}, {"1", "Vorna Plenor", true}, {"2", "Vorna Plenor", false},
                 {"-1", "Vorna Plenor", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        const size_t before = server.Requests().size();
        SetEdition(c.edition, server.Address(), server.Address());
        TfrSplash splash(program.Path());
        splash.show();
        EXPECT_EQ(server.Requests().size() - before, c.probed ? 1u : 0u);
        EXPECT_EQ(Find<QLabel>(splash, "lbNamePrg")->text(), c.title);
        EXPECT_EQ(Interval(splash), 3000);
        EXPECT_EQ(Find<QLabel>(splash, "ImgSplash")->size(), QPixmap(QString::fromStdString((program / "ImgSplash.jpg").string())).size());
        EXPECT_EQ(Find<QLabel>(splash, "ImgSplash")->pos(), QPoint(77, 119));
        EXPECT_EQ(Find<QLabel>(splash, "ImageLogo")->geometry(), QRect(422, 370, 226, 95));
        EXPECT_EQ(Find<QLabel>(splash, "Label3")->text(), "Versione 15.02.001");
        EXPECT_EQ(splash.size(), QSize(715, 490));
    }
}

TEST_F(SplashWindowTest, MissingOrUnreadablePicturesLeaveTheWindowsOwn) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    fs::remove(program / "ImgSplash.jpg");
    test::WriteFile(program / "ImgLogo.png", "not a picture");
    TfrSplash splash(program.Path());
    splash.show();
    EXPECT_FALSE(Find<QLabel>(splash, "ImgSplash")->pixmap().isNull());
    EXPECT_FALSE(Find<QLabel>(splash, "ImageLogo")->pixmap().isNull());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(SplashWindowTest, AboutBoxIsModalUntilItsTimerClosesIt) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    TfrSplash about(program.Path());
    bool modal = false, stillOpen = false;
    QTimer::singleShot(300, [&] {
        modal = QApplication::activeModalWidget() == &about;
        // Neither Escape nor a close request ends it before its time.
        QTest::keyClick(&about, Qt::Key_Escape);
        about.close();
        stillOpen = about.isVisible();
    });
    QElapsedTimer clock;
    clock.start();
    about.exec();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(stillOpen);
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(SplashWindowTest, AtStartUpItShowsWithoutWaitingAndDestroysItself) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    QPointer<TfrSplash> splash = TfrSplash::ShowAtStartUp(program.Path());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->isModal());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 6000));
}

}  // namespace
}  // namespace vorna
