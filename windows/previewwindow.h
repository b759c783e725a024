// The preview: the slab composed and shown with every piece's picture in
// place, its margins and row spacings adjustable, and in the print variant
// the way on to the printer or to a DXF drawing.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "compose.h"
#include "picture.h"

namespace vorna {

class TdmVorna;

// One placed character as the slab panel shows it.
struct PlacedPicture {
    QRect box;  // on the slab panel, pixels
    std::shared_ptr<const Picture> picture;  // null: drawn as its outline
    std::string outline;                     // the outline file, as the print list names it
    double x = 0, top = 0, height = 0;       // slab mm
    double advance = 0;                      // slab mm
    std::filesystem::path pictureFile;
};

class TfrAnteprima : public QDialog {
    Q_OBJECT
public:
    TfrAnteprima(TdmVorna& dm, QWidget* parent = nullptr);

    // Composes the slab into the print list and shows it.
    void ComposeSlab();
    // Reads the margins and the page of the active layout back into the
    // module and composes again.
    void Recompose();
    void ShowSpacingPage();
    int ToPixels(double mm) const;

    double Scale() const { return dScala_; }
    // The magnification over the whole slab in sight (1), up to kMaxZoom;
    // `anchor` (a point of the slab's view) stays where it is, the view's
    // centre when none is given.
    static constexpr double kMaxZoom = 8;
    static constexpr double kZoomStep = 1.25;
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    // The slab of the last composition.
    const ComposedSlab& Slab() const { return slab_; }
    // The spacing rows as the operator left them, one per entry of
    // lstInterlinee; and the margins put into the module.
    std::vector<SpacingRowValues> SpacingValues() const;
    void TakeMargins();
    // What the operator already accepted of the slab's fit before the
    // preview opened: asked again only when it changes.
    void SetAcceptedFit(const QStringList& problems) { acceptedFit_ = problems; }
    const std::vector<PlacedPicture>& Pictures() const { return lstImmagini_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Ctrl + wheel over the slab, and + and - while the slab has the focus, zoom.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildTop();
    QWidget* BuildLeft();
    QWidget* BuildBottom();
    QWidget* BuildZoom(QWidget* parent);
    // Sizes and places the slab and its margins at the scale of the view and
    // the zoom; then every piece's picture at that scale.
    void PlaceSlab();
    void PlacePictures();
    QRect BoxOf(const PlacedPicture& placed) const;
    void ApplyLanguage();
    void ExportDxf();
    void Print();
    // Recomposes with the edits and writes the proof of the slab to a file
    // the operator chooses.
    void SaveProof();
    // Records that the family approved the slab as it is shown.
    void Approve();
    void ShowCode();
    // Whether an output may go on: asks when the slab does not fit or is not
    // the one approved.
    bool OutputAccepted();
    // The file name the save dialogs propose: the layout file's, with `extension`.
    QString ProposedName(const char* extension) const;
    // Runs a step; an error it throws is shown in one of the window's own
    // boxes, as Inform shows a message.
    void Reported(const std::function<void()>& run);
    void Inform(const QString& text);
    std::shared_ptr<const Picture> LoadPicture(const std::filesystem::path& file);
    QLineEdit* Edit(const QString& name) const;

    TdmVorna& dm_;
    Composer composer_;
    ComposedSlab slab_;
    QLabel* lbCodice_ = nullptr;
    QStringList acceptedFit_;
    double dScala_ = 0;
    std::vector<PlacedPicture> lstImmagini_;
    std::map<std::filesystem::path, std::shared_ptr<const Picture>> pictures_;

    QLineEdit* edBSup_ = nullptr;
    QLineEdit* edBInf_ = nullptr;
    QLineEdit* edBLat_ = nullptr;
    QStackedWidget* pcLeft_ = nullptr;
    QScrollArea* sbAnteprima_ = nullptr;
    QWidget* pnSfondoAnteprima_ = nullptr;
    QLabel* lbZoom_ = nullptr;
    double zoom_ = 1;
    QWidget* pnAnteprima_ = nullptr;
    QWidget* margineLapide_ = nullptr;
    QWidget* pictureLayer_ = nullptr;

    bool shownOnce_ = false;
    bool deactivated_ = false;  // the window lost the focus to another one
    bool ownBox_ = false;       // ... to one of its own message boxes
};

}  // namespace vorna
