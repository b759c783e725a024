#include "splashwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QStringList>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <memory>

#include "config.h"
#include "files.h"
#include "icons.h"
#include "messages.h"
#include "newsdocument.h"
#include "picturefile.h"
#include "qttext.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

constexpr int kClientWidth = 715;
constexpr int kClientHeight = 490;

QLabel* Label(const QString& name, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QFont Arial(int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    return font;
}

void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

bool IsLoopback(const QString& host) {
    const QHostAddress address(host);
    return host.compare("localhost", Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
}

// A request as the probe and the page load make it: the application's
// title as agent, the system's proxy for the address (none for this
// machine's own addresses), redirects left to the caller to verify.
QNetworkRequest Request(const QUrl& url, QNetworkAccessManager& manager) {
    if (IsLoopback(url.host())) {
        manager.setProxy(QNetworkProxy::NoProxy);
    } else {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        manager.setProxy(proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first());
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(NewsLimits::kRedirects);
    return request;
}

// Redirects are followed only within the host first asked.
void VerifyRedirects(QNetworkReply* reply, const QUrl& first) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, first](const QUrl& to) {
        if (RedirectAllowed(first, reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
}

bool IsRedirect(const QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

bool Reachable(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && (status.toInt() == 200 || status.toInt() == 401);
}

}  // namespace

bool TfrSplash::Probe(const QString& address, int timeoutMilliseconds) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) return false;

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(Request(url, manager));
    reply->setReadBufferSize(16 * 1024);  // the body is never read
    VerifyRedirects(reply, url);
    bool reachable = false;
    bool done = false;
    QEventLoop loop;
    // The status decides as soon as it is known, unless it sends the probe
    // on; the page itself is not needed.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (IsRedirect(reply)) return;
        reachable = Reachable(reply);
        done = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        reachable = reachable || Reachable(reply);
        done = true;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMilliseconds);
    // The operator's input waits meanwhile: nothing can be started twice.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    reply->disconnect(&loop);
    reply->abort();
    delete reply;
    return reachable;
}

TfrSplash::TfrSplash(const fs::path& programDirectory, QWidget* parent)
    : QDialog(parent), programDir_(programDirectory), config_(ConfigurationFile(programDirectory)) {
    setObjectName("frSplash");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);  // the program ends with its main window
    setFixedSize(kClientWidth, kClientHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

    ImgSplash_ = Label("ImgSplash", QRect(77, 119, 160, 160), this);
    ImgSplash_->setAlignment(Qt::AlignCenter);
    ImgSplash_->setPixmap(Icon("vorna").pixmap(160, 160));
    ImgSplash_->resize(ImgSplash_->pixmap().size());
    ImageLogo_ = Label("ImageLogo", QRect(422, 370, 226, 95), this);
    ImageLogo_->setScaledContents(true);
    ImageLogo_->setPixmap(Icon("vorna").pixmap(226, 95));

    lbNamePrg_ = Label("lbNamePrg", QRect(14, 0, 688, 125), this);
    lbNamePrg_->setFont(Arial(112));
    SetTextColour(lbNamePrg_, Qt::blue);
    lbNamePrg_->setText("Vorna Plenor");
    Label3_ = Label("Label3", QRect(24, 105, 373, 49), this);
    Label3_->setFont(Arial(43));
    SetTextColour(Label3_, Qt::blue);
    Label2_ = Label("Label2", QRect(208, 462, 493, 22), this);
    Label2_->setFont(Arial(19));
    // Why a picture of the program directory is not shown.
    lbAvviso_ = Label("lbAvviso", QRect(300, 170, 400, 190), this);
    lbAvviso_->setWordWrap(true);
    lbAvviso_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(lbAvviso_, Qt::darkRed);
    lbAvviso_->hide();

    WebBrowser1_ = new QTextBrowser(this);
    WebBrowser1_->setObjectName("WebBrowser1");
    WebBrowser1_->setGeometry(1, 382, 150, 109);
    WebBrowser1_->setFocusPolicy(Qt::NoFocus);
    WebBrowser1_->setOpenLinks(false);
    WebBrowser1_->hide();

    Timer_ = new QTimer(this);
    Timer_->setObjectName("Timer");
    Timer_->setSingleShot(true);
    Timer_->setInterval(kInterval);
    connect(Timer_, &QTimer::timeout, this, &TfrSplash::TimerTimer);

    network_ = new QNetworkAccessManager(this);

    // Creation: the edition's page, when it answers, is shown for longer.
    const QString address = FromCp1252(config_.NewsPage());
    if (!address.isEmpty() && Probe(address)) {
        LoadNews(address + "?a");
        WebBrowser1_->setGeometry(rect());
        WebBrowser1_->show();
        WebBrowser1_->raise();
        Timer_->setInterval(kNewsInterval);
        newsShown_ = true;
    }
    Timer_->start();
}

TfrSplash* TfrSplash::ShowAtStartUp(const fs::path& programDirectory) {
    auto* splash = new TfrSplash(programDirectory);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

void TfrSplash::Fetch(const QUrl& url, qsizetype limit, const std::function<void(QNetworkReply*, const QByteArray*)>& done) {
    QNetworkReply* reply = network_->get(Request(url, *network_));
    // Read as it comes, and no further than the limit: a body that goes on
    // for ever is cut off there.
    reply->setReadBufferSize(64 * 1024);
    VerifyRedirects(reply, url);
    auto body = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    auto take = [reply, body, tooLong, limit] {
        if (*tooLong) return;
        body->append(reply->read(limit + 1 - body->size()));
        if (body->size() > limit || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit)
            *tooLong = true;
        if (*tooLong && reply->isRunning()) reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    connect(reply, &QNetworkReply::readyRead, reply, take);
    connect(reply, &QNetworkReply::finished, this, [reply, body, tooLong, take, done] {
        reply->deleteLater();
        take();
        // What the server sent is the answer, whatever its status; an
        // address given up (too long, sent elsewhere, out of time) has none.
        const bool answered = reply->error() == QNetworkReply::NoError ||
                              (reply->error() != QNetworkReply::OperationCanceledError &&
                               reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        done(reply, answered && !*tooLong ? body.get() : nullptr);
    });
}

void TfrSplash::LoadNews(const QString& address) {
    news_ = new NewsDocument(WebBrowser1_);
    WebBrowser1_->setDocument(news_);
    // The page and its pictures have a few seconds in all; what has not
    // come by then is given up: the page is not shown, a picture is left out.
    auto* deadline = new QTimer(this);
    deadline->setObjectName("NewsDeadline");
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        const auto replies = network_->findChildren<QNetworkReply*>();
        for (QNetworkReply* reply : replies)
            if (reply->isRunning()) reply->abort();
        if (!newsLoaded_) HideNews();
    });
    deadline->start(NewsLimits::kLoadMilliseconds);

    Fetch(QUrl(address), NewsLimits::kPageBytes, [this](QNetworkReply* reply, const QByteArray* body) {
        if (!body) {
            HideNews();
            return;
        }
        newsLoaded_ = true;
        news_->SetPage(reply->url(), NewsPageText(reply->header(QNetworkRequest::ContentTypeHeader).toString(), *body));
        for (const QUrl& picture : news_->WantedPictures()) {
            Fetch(picture, NewsLimits::kPictureBytes, [this, picture](QNetworkReply* reply, const QByteArray* bytes) {
                if (bytes && reply->error() == QNetworkReply::NoError) news_->SetPicture(picture, *bytes);
            });
        }
    });
}

void TfrSplash::HideNews() {
    // The window shows its titles and pictures instead, for the time set.
    newsShown_ = false;
    WebBrowser1_->hide();
    news_->clear();
}

void TfrSplash::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

TfrSplash::Texts TfrSplash::OperatorTexts(std::shared_ptr<const TGestMessaggi>* catalogue) const {
    const fs::path file = ResolvePath(programDir_, config_.LanguageFile());
    auto messages = std::make_shared<TGestMessaggi>();
    if (IsRegularFile(file)) messages->Open(file);
    if (catalogue) *catalogue = messages;
    return [messages](const char* key, const char* english) {
        const std::optional<std::string> text = messages->Find(key);
        return text ? FromCp1252(*text) : QString(english);
    };
}

void TfrSplash::NameControls(const Texts& text) {
    WebBrowser1_->setAccessibleName(text("PaginaNovita", "News page"));
    ImgSplash_->setAccessibleName(text("ImmagineProgramma", "Program picture"));
    ImageLogo_->setAccessibleName(text("LogoDitta", "Company logo"));
}

void TfrSplash::FormShow() {
    std::shared_ptr<const TGestMessaggi> catalogue;
    const Texts text = OperatorTexts(&catalogue);
    NameControls(text);
    lbNamePrg_->setText(FromCp1252(config_.ProgramTitle()));
    Label3_->setText(text("VersioneProgramma", "Version %1").arg(kVersion));
    Label2_->setText(text("MottoProgramma", "Lettering for memorial slabs, from composition to outline"));

    // A picture that is missing, unreadable or not a regular file leaves the
    // window's own; so does one beyond the limits of a picture, and the
    // window says so, in the language file's words even before the program
    // has opened it.
    QStringList refusals;
    auto load = [&](const char* name) {
        const TGestMessaggi* before = OperatorCatalogue();
        if (!before || !before->IsOpen()) SetOperatorCatalogue(catalogue.get());
        const PictureRead read = ReadPictureFile(ResolvePath(programDir_, name));
        SetOperatorCatalogue(before);
        if (!read.refusal.empty()) refusals.append(FromUtf8(read.refusal));
        return read.image.isNull() ? QPixmap() : QPixmap::fromImage(read.image);
    };
    const QPixmap logo = load("ImgLogo.png");
    if (!logo.isNull()) ImageLogo_->setPixmap(logo);
    const QPixmap picture = load("ImgSplash.jpg");
    if (!picture.isNull()) {
        ImgSplash_->setPixmap(picture);
        ImgSplash_->resize(picture.size());
    }
    lbAvviso_->setText(refusals.join("\n"));
    lbAvviso_->setVisible(!refusals.isEmpty());
}

void TfrSplash::OfferHelp(const QString& caption, std::function<void()> open) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName("btAiuto");
    button->setAccessibleName(caption);
    button->setAutoDefault(false);  // Enter does not open the help page
    button->setGeometry(14, 452, 150, 30);
    button->show();
    button->raise();
    help_ = [this, open = std::move(open)] {
        closing_ = true;
        Timer_->stop();
        accept();
        open();
    };
    connect(button, &QPushButton::clicked, this, [this] { help_(); });
}

void TfrSplash::enterEvent(QEnterEvent* event) {
    QDialog::enterEvent(event);
    // As the about box it stays while the mouse is over it, time to reach its button.
    if (help_ && !closing_) Timer_->stop();
}

void TfrSplash::leaveEvent(QEvent* event) {
    QDialog::leaveEvent(event);
    if (help_ && !closing_) Timer_->start();
}

void TfrSplash::keyPressEvent(QKeyEvent* event) {
    if (help_ && event->matches(QKeySequence::HelpContents)) {
        help_();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrSplash::TimerTimer() {
    closing_ = true;
    close();
}

void TfrSplash::reject() {
    if (closing_) QDialog::reject();
}

void TfrSplash::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace vorna
