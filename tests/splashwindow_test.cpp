// The splash and about window: the news page probe against a small HTTP
// server on this machine, the titles and pictures, and closing on the timer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "files.h"
#include "inifile.h"
#include "messages.h"
#include "newsdocument.h"
#include "picturefile.h"
#include "window_fixture.h"
#include "splashwindow.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::DemoProgram;
using test::Find;

// What the server answers to one request.
struct HttpAnswer {
    // HTTP status code put on the reply's status line.
    int status = 200;
    QByteArray headers;  // further header lines, each ended by CR LF
    QByteArray body;
    qint64 endless = 0;  // > 0: the body goes on with this many more bytes, sent as the client takes them
    bool stall = false;  // the header only, then nothing
};

// Answers every request with one status and a small page; or, silent,
// accepts connections and never answers; or answers each path as told.
class HttpServer {
public:
    using Answer = std::function<HttpAnswer(const QString& path)>;

    // Answers every path with this status and a page that names it. silent_ is set in the body
    // because a delegating constructor takes no other initialisers.
    explicit HttpServer(int status, bool silent = false)
        : HttpServer([status](const QString&) {
              HttpAnswer a;
              a.status = status;
              a.body = "<html><body><p>Novit&agrave; " + QByteArray::number(status) + "</p></body></html>";
              // A 401 carries a challenge header, as a server asking for a login does.
              if (status == 401) a.headers = "WWW-Authenticate: Basic realm=\"novita\"\r\n";
              return a;
          }) {
        silent_ = silent;
    }
    // Listens on the loopback address, on a port the system picks; Address reads that port back.
    explicit HttpServer(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        // The server is the connection's context, so the handler goes away with it. The loop takes
        // every pending socket, since one signal can stand for several connections.
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                sockets_.push_back(socket);
                // Each socket is its own context, so its handler ends when the socket is deleted.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
            }
        });
    }
    // host lets a test name the same kind of server as "localhost", a different host name from
    // 127.0.0.1.
    QString Address(const QString& path = "/news", const QString& host = "127.0.0.1") const {
        return QString("http://%1:%2%3").arg(host).arg(server_.serverPort()).arg(path);
    }
    const std::vector<QString>& Requests() const { return requests_; }
    // Compares whole request lines, so "/news" does not match a request for "/news?a".
    bool Asked(const QString& path) const {
        return std::find(requests_.begin(), requests_.end(), "GET " + path + " HTTP/1.1") != requests_.end();
    }
    // Bytes of the bodies that left the server.
    qint64 BodyBytesSent() const { return sent_; }

private:
    // Gathers a socket's bytes until the blank line that ends the headers, then records only the
    // request line and answers once. Any bytes after the headers are dropped with the buffer.
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QString line = QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
        requests_.push_back(line);
        buffer.clear();
        if (silent_) return;
        // The path is the second space-separated field: "GET /news?a HTTP/1.1" gives "/news?a".
        const HttpAnswer a = answer_(line.section(' ', 1, 1));
        // The reason phrase is the same word for every status.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " Status\r\n" + a.headers;
        if (!a.headers.contains("Content-Type")) reply += "Content-Type: text/html; charset=utf-8\r\n";
        // A length is added only to a finite answer whose headers give none. A stalled or endless
        // body therefore has no stated end, and a header such as "Content-Length: 4294967296" goes
        // out unchanged with a short body.
        if (!a.endless && !a.stall && !a.headers.contains("Content-Length"))
            reply += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        socket->write(reply);
        // Stalled: the socket stays open with no body and no end.
        if (a.stall) return;
        socket->write(a.body);
        sent_ += a.body.size();
        // A finite answer is closed once its bytes are written.
        if (!a.endless) {
            socket->disconnectFromHost();
            return;
        }
        // Another piece whenever the client has taken the last one.
        auto left = std::make_shared<qint64>(a.endless);
        // Feeds the endless body in pieces of at most 64 KiB, and only when the previous piece has
        // left the socket's buffer. The server so sends no faster than the client reads; 1 << 30
        // bytes would take 16,384 pieces.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, left] {
            // Stops when nothing is left, when the client has gone, or while bytes still wait in
            // the buffer.
            if (*left <= 0 || socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0) return;
            const QByteArray piece(static_cast<int>(std::min<qint64>(*left, 64 * 1024)), 'x');
            *left -= piece.size();
            sent_ += piece.size();
            socket->write(piece);
        });
    }

    QTcpServer server_;
    Answer answer_;
    bool silent_ = false;
    std::vector<QTcpSocket*> sockets_;
    // Partial headers per socket, kept between readyRead signals.
    std::map<QTcpSocket*, QByteArray> buffers_;
    // Request lines in the order they arrived, across all connections.
    std::vector<QString> requests_;
    // Body bytes written by the server, endless pieces included; the client may have read fewer.
    qint64 sent_ = 0;
};

// A port on this machine where nothing listens.
QString ClosedAddress() {
    // Asks the system for a free port and then frees it, so the address points at a port with no
    // listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/news").arg(port);
}

class SplashWindowTest : public ::testing::Test {
protected:
    // Edition "0" makes the window use PaginaNews and "1" uses PaginaNewsPersonalizzata, as the
    // tests below rely on.
    void SetEdition(const char* edition, const QString& standard, const QString& customised) {
        IniFile ini(program / "Vorna.ini");
        ini.WriteString("Vorna", "Personalizzazione", edition);
        ini.WriteString("Vorna", "PaginaNews", standard.toStdString());
        ini.WriteString("Vorna", "PaginaNewsPersonalizzata", customised.toStdString());
    }
    // The window's closing timer: 7000 ms when the news page is shown, 3000 ms otherwise.
    static int Interval(TfrSplash& splash) { return Find<QTimer>(splash, "Timer")->interval(); }

    DemoProgram program;
    test::FakePrompter prompter;
};

TEST_F(SplashWindowTest, EveryTextAndNameIsInTheOperatorsLanguage) {
    // Empty page addresses, which Probe refuses, so no probe waits on a network.
    SetEdition("0", "", "");
    const struct {
        const char* file;
        const char* version;
        const char* motto;
        const char* news;
        const char* picture;
        const char* logo;
    } cases[] = {
        {"VORNA.ITA", "Versione 15.02.001", "Scritte per lapidi, dalla composizione alla sagoma",
         "Pagina delle novità", "Immagine del programma", "Logo della ditta"},
        {"VORNA.DEU", "Version 15.02.001", "Inschriften für Grabplatten, vom Satz bis zur Kontur", "Neuigkeiten",
         "Programmbild", "Firmenlogo"},
        {"VORNA.ENU", "Version 15.02.001", "Lettering for memorial slabs, from composition to outline",
         "News page", "Program picture", "Company logo"},
        // no such file: English
        {"VORNA.XYZ", "Version 15.02.001", "Lettering for memorial slabs, from composition to outline",
         "News page", "Program picture", "Company logo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The language follows the catalogue file named under dbMessaggi; each case rewrites it
        // before building a new window.
        IniFile(program / "Vorna.ini").WriteString("Vorna", "dbMessaggi", c.file);
        TfrSplash splash(program.Path());
        splash.show();
        test::ExpectNamedOneByOne(splash);
        EXPECT_EQ(Find<QLabel>(splash, "Label3")->text(), QString::fromUtf8(c.version));
        EXPECT_EQ(Find<QLabel>(splash, "Label2")->text(), QString::fromUtf8(c.motto));
        EXPECT_EQ(Find(splash, "WebBrowser1")->accessibleName(), QString::fromUtf8(c.news));
        EXPECT_EQ(Find(splash, "ImgSplash")->accessibleName(), QString::fromUtf8(c.picture));
        EXPECT_EQ(Find(splash, "ImageLogo")->accessibleName(), QString::fromUtf8(c.logo));
        // Each text fits its label whole.
        for (const char* name : {"Label3", "Label2"}) {
            auto* label = Find<QLabel>(splash, name);
            // Measured in the label's own font, so a translation too long for its label fails
            // here.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
        }
    }
}

// Each probe makes exactly one GET of the given path. The 302 here has no Location header, so
// there is nowhere to follow and it counts as unreachable.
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
    // Empty, malformed, non-HTTP and hostless addresses fail without any request.
    for (const char* address : {"", "not an address", "ftp://127.0.0.1/news", "http://"})
        EXPECT_FALSE(TfrSplash::Probe(address)) << address;
}

// A shown page lengthens the timer from 3000 ms to 7000 ms. The page that counts is the one for
// the edition set in the ini file.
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
        // The other key's server answers 200, so asking it would pass the probe; it must stay
        // unasked.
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
            // A shown page covers the whole window.
            EXPECT_EQ(browser->geometry(), splash.rect());
            // The page is loaded with "?a" after the probe.
            EXPECT_TRUE(QTest::qWaitFor([&] { return browser->toPlainText().contains("Novità"); }, 5000))
                << browser->toPlainText().toStdString();
            // One request is for the probe and one for the page itself, loaded as "GET /news?a
            // HTTP/1.1".
            ASSERT_EQ(edition.Requests().size(), 2u);
            EXPECT_EQ(edition.Requests()[1], "GET /news?a HTTP/1.1");
        } else {
            // When the probe fails the page is never loaded, so the probe's request is the only
            // one.
            EXPECT_EQ(edition.Requests().size(), 1u);
        }
    }
}

// The probe runs within the constructor: the clock is read right after it. A silent server or a
// closed port must not hold it past kProbeTimeout plus 1.5 s.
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
    // The silent server is asked once, so the probe does not retry.
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// Only editions "0" and "1" have a page to probe; "2" and "-1" make no request and take the second
// title. The server answers 404, so the timer stays at 3000 ms.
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
        // The picture label takes the size of ImgSplash.jpg in the program directory, at a fixed
        // place in a window of fixed size.
        EXPECT_EQ(Find<QLabel>(splash, "ImgSplash")->size(), QPixmap(QString::fromStdString((program / "ImgSplash.jpg").string())).size());
        EXPECT_EQ(Find<QLabel>(splash, "ImgSplash")->pos(), QPoint(77, 119));
        EXPECT_EQ(Find<QLabel>(splash, "ImageLogo")->geometry(), QRect(422, 370, 226, 95));
        EXPECT_EQ(Find<QLabel>(splash, "Label3")->text(), "Versione 15.02.001");
        EXPECT_EQ(splash.size(), QSize(715, 490));
    }
}

// A missing splash picture and a logo file that is no picture leave the labels their own non-null
// pixmaps. No error is raised and no notice is shown.
TEST_F(SplashWindowTest, MissingOrUnreadablePicturesLeaveTheWindowsOwn) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    fs::remove(program / "ImgSplash.jpg");
    test::WriteFile(program / "ImgLogo.png", "not a picture");
    TfrSplash splash(program.Path());
    splash.show();
    EXPECT_FALSE(Find<QLabel>(splash, "ImgSplash")->pixmap().isNull());
    EXPECT_FALSE(Find<QLabel>(splash, "ImageLogo")->pixmap().isNull());
    EXPECT_FALSE(Find<QLabel>(splash, "lbAvviso")->isVisible());  // nothing beyond a limit
    EXPECT_TRUE(prompter.Errors().empty());
}

// Pictures of the program directory beyond the limits of a picture: a file
// larger than a picture can be, and one whose header claims 20000 x 20000
// pixels (1.6 GB decoded) in 20 bytes. Neither is decoded; the window keeps
// its own and says why, in the operator's language even before the
// program has opened it.
TEST_F(SplashWindowTest, PicturesBeyondTheirLimitsAreRefusedAndTheWindowSaysWhy) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    test::WriteFile(program / "ImgSplash.jpg", "");
    // Zero-filled and one byte larger than PictureLimits::kFileBytes, so its size alone refuses
    // it.
    fs::resize_file(program / "ImgSplash.jpg", PictureLimits::kFileBytes + 1);
    test::WriteFile(program / "ImgLogo.png", "P6\n20000 20000\n255\n");
    ASSERT_EQ(OperatorCatalogue(), nullptr);
    TfrSplash splash(program.Path());
    splash.show();
    EXPECT_FALSE(Find<QLabel>(splash, "ImgSplash")->pixmap().isNull());
    EXPECT_FALSE(Find<QLabel>(splash, "ImageLogo")->pixmap().isNull());
    auto* said = Find<QLabel>(splash, "lbAvviso");
    EXPECT_TRUE(said->isVisible());
    // One line per refused picture: the logo first, then the splash picture.
    const QStringList lines = said->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << said->text().toStdString();
    EXPECT_TRUE(lines[0].contains("ImgLogo.png") && lines[0].contains(QString::fromUtf8("20000 × 20000 pixel")) &&
                lines[0].contains("16 milioni"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("ImgSplash.jpg") && lines[1].contains("supera 16 MB")) << lines[1].toStdString();
    // Checked again after the window is built: reading the pictures and writing the notice open no
    // catalogue.
    EXPECT_EQ(OperatorCatalogue(), nullptr);
    EXPECT_TRUE(prompter.Errors().empty());
}

// A page that gives a picture a size no picture has (found by the fuzz
// target: the engine laid it out for minutes) is laid out at once, the
// picture within the bound of a picture's side.
TEST(NewsDocumentLimits, APictureSizeBeyondAnyPicturesIsBroughtWithinTheBound) {
    const QByteArray page = "<html><head><link re}</{tyle></head>\n"
        "\xc6""\x9d""\x90""\x9b""\x86""\xdd""\xc1""\xc3""\n"
        "iet\" href=dev/o\"><img src=\"/tmp/x.pw n\"gidth=\"12\" height=\"27777777777777777777777777777777777777777777770\">\n"
        "<img src=\"xrc:/icons/ab/x.png\" width=\"20\" height=\"20\">\n"
        "<mmgl=\"stylesheet\"><tr><td>1</td><td><img>\n"
        "+href=dev/o\"><img src=\"/tmp/x.pw n\"gidth=\"12\" height=\"27777777777777777777777777777777777777777777770\">\n"
        "<img src=\"xrc:/icons/ab/x.png\" width=\"20\" height=\"20\">\n"
        "<mmgl=\"stylesheet\"><tr><td>1</td><";
    // Laid out at 715 pixels, the width of the splash window.
    NewsDocument news;
    news.setTextWidth(715);
    QElapsedTimer clock;
    clock.start();
    news.SetPage(QUrl("http://news.example/novita/brisko.html?a"), NewsPageText("text/html", page));
    EXPECT_LT(clock.elapsed(), 10000);
    // Heights of dozens of digits are brought within NewsLimits::kPictureSide, so the laid-out
    // document stays below four such sides.
    EXPECT_LE(news.size().height(), 4 * NewsLimits::kPictureSide);
}

// With the server at 404 no page is shown, so the timer runs 3000 ms and exec blocks until it
// fires.
TEST_F(SplashWindowTest, AboutBoxIsModalUntilItsTimerClosesIt) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    TfrSplash about(program.Path());
    bool modal = false, stillOpen = false;
    // Runs inside exec's event loop, 300 ms in, while the box is open.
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
    // At least 2500 ms passed, so the box was closed by its timer and not by the Escape or close
    // at 300 ms.
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(SplashWindowTest, AtStartUpItShowsWithoutWaitingAndDestroysItself) {
    HttpServer server(404);
    SetEdition("0", server.Address(), server.Address());
    // The window deletes itself when its timer fires; the QPointer shows this by turning null
    // within 6000 ms.
    QPointer<TfrSplash> splash = TfrSplash::ShowAtStartUp(program.Path());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    // Not modal, so start-up goes on while it is shown.
    EXPECT_FALSE(splash->isModal());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 6000));
}

// A small PNG picture of the given size.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PageWith(const QByteArray& inside) { return "<html><body><p>Novit&agrave;</p>" + inside + "</body></html>"; }

// The size of the picture the page shows for a name.
QSize ShownSize(QTextBrowser* browser, const QString& name) {
    return browser->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size();
}

TEST_F(SplashWindowTest, NewsPageShowsPicturesFromTheWebAndNothingOfThisMachine) {
    // A picture on this machine that a page could name in many ways, and a
    // device that would be read for ever.
    const fs::path secret = program / "secret.png";
    // A real 40 × 30 PNG, so a shown size of 40 × 30 would prove it was read.
    test::WriteFile(secret, Png(40, 30).toStdString());
    const QString local = QString::fromStdString(secret.string());
    // The same file by file URL and by bare path, an endless device, and resources built into the
    // program: each must come back 1 × 1.
    const QStringList localNames = {"file://" + local, local, "file:///dev/zero", "qrc:/icons/about.svg",
                                    ":/icons/about.svg"};
    // A path relative to the page, so it must be fetched from the test server.
    QByteArray inside = "<img src=\"/picture.png\">";
    for (const QString& name : localNames) inside += "<img src=\"" + name.toUtf8() + "\" width=\"20\" height=\"20\">";
    // A stylesheet naming the local file must not be read either.
    inside += "<link rel=\"stylesheet\" href=\"file://" + local.toUtf8() + "\">";
    HttpServer server([&](const QString& path) {
        HttpAnswer a;
        // "/news" covers both the probe and the "?a" load, "/picture.png" is served as PNG, and
        // every other path gets 404.
        if (path.startsWith("/news")) a.body = PageWith(inside);
        else if (path == "/picture.png") a.headers = "Content-Type: image/png\r\n", a.body = Png(3, 2);
        else a.status = 404;
        return a;
    });
    SetEdition("0", server.Address(), server.Address());
    TfrSplash splash(program.Path());
    splash.show();
    ASSERT_TRUE(splash.NewsShown());
    auto* browser = Find<QTextBrowser>(splash, "WebBrowser1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownSize(browser, "/picture.png") == QSize(3, 2); }, 5000));
    EXPECT_TRUE(browser->toPlainText().contains("Novità"));
    // A path of the page is a path of its web server, never of this machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Asked(local); }, 3000));
    QTest::qWait(100);
    (void)browser->grab();  // painted: the pictures are asked for again
    for (const QString& name : localNames) EXPECT_EQ(ShownSize(browser, name), QSize(1, 1)) << name.toStdString();
    EXPECT_TRUE(splash.NewsShown());
}

TEST_F(SplashWindowTest, APageOrPicturePastItsLimitIsNotShownAndTheDownloadStops) {
    // 1 GiB of body the server would send, far past any limit.
    constexpr qint64 kEndless = qint64(1) << 30;  // what the server would send
    const struct {
        const char* what;
        HttpAnswer page;
        bool shown;
    } cases[] = {
        {"a page that never ends", {200, "", PageWith(""), kEndless, false}, false},
        {"a page that says it is 4 GB", {200, "Content-Length: 4294967296\r\n", PageWith(""), 0, false}, false},
        {"a picture that never ends", {200, "", PageWith("<img src=\"/endless.png\">"), 0, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpServer server([&](const QString& path) {
            // The picture starts with a real 2 × 2 PNG and then goes on for 1 GiB.
            if (path == "/endless.png") return HttpAnswer{200, "Content-Type: image/png\r\n", Png(2, 2), kEndless, false};
            HttpAnswer page = c.page;
            // The probe asks for "/news" and the page load for "/news?a", so only the load gets
            // the endless or oversized answer.
            if (path == "/news") page.endless = 0, page.headers = "";  // the probe is answered at once
            return page;
        });
        SetEdition("0", server.Address(), server.Address());
        TfrSplash splash(program.Path());
        splash.show();
        ASSERT_TRUE(splash.NewsShown());
        auto* browser = Find<QTextBrowser>(splash, "WebBrowser1");
        if (c.shown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.Asked("/endless.png"); }, 3000));
            // Waits the whole load time, after which the endless picture is dropped as 1 × 1 while
            // the page stays.
            QTest::qWait(NewsLimits::kLoadMilliseconds);
            EXPECT_TRUE(splash.NewsShown());
            EXPECT_TRUE(browser->toPlainText().contains("Novità"));
            EXPECT_EQ(ShownSize(browser, "/endless.png"), QSize(1, 1));
        } else {
            // A page past its limit is hidden within the load time plus 1 s, but the timer keeps
            // its 7000 ms.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.NewsShown(); }, NewsLimits::kLoadMilliseconds + 1000));
            EXPECT_FALSE(browser->isVisible());
            EXPECT_EQ(Interval(splash), 7000);
        }
        // Reading stopped at the limit: what the server got out is the
        // limit and what the connection buffers hold, far from all of it.
        QTest::qWait(300);
        // 32 MiB is 1/32 of the 1 GiB on offer.
        EXPECT_LT(server.BodyBytesSent(), 32 * 1024 * 1024);
    }
}

TEST_F(SplashWindowTest, PicturesPastTheBudgetOfDecodedPixelsAreLeftOut) {
    // Six pictures, each within its own limits and a few KB as PNG, that
    // decode to four million pixels each: four fill the budget.
    const QByteArray picture = Png(2048, 2048);
    // 2048 × 2048 = 4,194,304 pixels, and four of them make 16,777,216: exactly the budget, so a
    // fifth would pass it.
    ASSERT_EQ(qint64{2048} * 2048 * 4, NewsLimits::kPixelBudget);
    QByteArray inside;
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QString("/big%1.png").arg(i);
        // Shown at 20 × 20, yet the budget counts decoded pixels, not shown sizes.
        inside += "<img src=\"" + names.back().toUtf8() + "\" width=\"20\" height=\"20\">";
    }
    HttpServer server([&](const QString& path) {
        HttpAnswer a;
        if (path.startsWith("/news")) a.body = PageWith(inside);
        else if (names.contains(path)) a.headers = "Content-Type: image/png\r\n", a.body = picture;
        else a.status = 404;
        return a;
    });
    SetEdition("0", server.Address(), server.Address());
    TfrSplash splash(program.Path());
    splash.show();
    ASSERT_TRUE(splash.NewsShown());
    auto* browser = Find<QTextBrowser>(splash, "WebBrowser1");
    auto shown = [&] {
        int n = 0;
        for (const QString& name : names) n += ShownSize(browser, name) == QSize(2048, 2048);
        return n;
    };
    // Waits until every picture has been asked for and four are shown, so the last two were
    // refused, not still loading.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& name : names)
            if (!server.Asked(name)) return false;
        return shown() == 4;
    }, NewsLimits::kLoadMilliseconds));
    QTest::qWait(300);
    (void)browser->grab();
    EXPECT_EQ(shown(), 4);
    int left = 0;
    for (const QString& name : names) left += ShownSize(browser, name) == QSize(1, 1);
    EXPECT_EQ(left, 2);
    EXPECT_TRUE(splash.NewsShown());
}

TEST_F(SplashWindowTest, RedirectsAreFollowedOnlyOnTheHostAsked) {
    HttpServer elsewhere(200);
    HttpServer server([&](const QString& path) {
        HttpAnswer a;
        if (path.startsWith("/news")) {
            // A relative Location stays on the same host, so the probe follows it to "/novita".
            a.status = 302;
            a.headers = "Location: /novita\r\n";
        } else if (path.startsWith("/away")) {
            // The same machine under another name is another host.
            a.status = 302;
            a.headers = "Location: " + elsewhere.Address("/news", "localhost").toUtf8() + "\r\n";
        } else if (path == "/novita") {
            a.body = PageWith("<img src=\"/away.png\">");
        }
        return a;
    });
    EXPECT_TRUE(TfrSplash::Probe(server.Address("/news")));
    // The probe fails when its only answer is a redirect off the host.
    EXPECT_FALSE(TfrSplash::Probe(server.Address("/away")));

    SetEdition("0", server.Address("/news"), server.Address("/news"));
    {
        TfrSplash splash(program.Path());
        splash.show();
        ASSERT_TRUE(splash.NewsShown());
        auto* browser = Find<QTextBrowser>(splash, "WebBrowser1");
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->toPlainText().contains("Novità"); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.Asked("/away.png"); }, 3000));
        QTest::qWait(200);
        // The picture whose path redirects off the host is left at 1 × 1.
        EXPECT_EQ(ShownSize(browser, "/away.png"), QSize(1, 1));
    }
    SetEdition("0", server.Address("/away"), server.Address("/away"));
    {
        TfrSplash splash(program.Path());
        EXPECT_FALSE(splash.NewsShown());
    }
    QTest::qWait(200);
    // Neither the probe nor the picture ever reached the other server.
    EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(SplashWindowTest, ClosesOnItsTimerWhatTheNewsPageDoes) {
    // The header comes, the page never does.
    HttpServer server([](const QString& path) {
        HttpAnswer a;
        // "/news" is the probe and is answered whole; "/news?a", the page, gets its header and
        // then nothing.
        a.stall = path != "/news";
        return a;
    });
    SetEdition("0", server.Address(), server.Address());
    QElapsedTimer clock;
    clock.start();
    QPointer<TfrSplash> splash = TfrSplash::ShowAtStartUp(program.Path());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->NewsShown());
    // The stalled load is dropped within the load limit, unless the window has already closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull() || !splash->NewsShown(); },
                                NewsLimits::kLoadMilliseconds + 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, TfrSplash::kNewsInterval + 1500));
    // The whole life of the window, probe included, fits within the probe timeout, the news
    // interval and 1.5 s.
    EXPECT_LT(clock.elapsed(), TfrSplash::kProbeTimeout + TfrSplash::kNewsInterval + 1500);
}

}  // namespace
}  // namespace vorna
