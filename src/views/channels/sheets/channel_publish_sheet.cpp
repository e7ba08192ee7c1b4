/*
 * Builds the publish dialog and ties every widget to a ChannelPublishState made by the feed store.
 * User edits and picked files go into the state, and each changed signal from the state runs
 * render, which redraws the whole sheet from the state, so the widgets hold no values of their
 * own. The publish button starts the state's publish, published accepts the dialog, and cancel or
 * close reject it. File pickers are Qt's own dialogs, window-modal, one at a time, and write the
 * chosen path back to the state.
 */
#include "views/channels/sheets/channel_publish_sheet.h"

#include "services/store/channels/channel_publish_state.h"
#include "services/store/feed_store.h"
#include "views/channels/channels_style.h"
#include "util/file_read_check.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_widgets.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace S = ChannelsStyle::Publish;
namespace W = OfficialAccountWidgets;

// Adapts checkFileReadable to the coroutine form that setReadCheck takes: it awaits the check's
// result and hands back the same string unchanged.
QCoro::Task<QString> readCheckOnPool(QString path) {
    co_return co_await checkFileReadable(path);
}

// In a QDialog, push buttons are auto-default, so Enter in the title or description field would
// press one. Turning that off keeps Enter from opening a picker or cancelling. The accessible name
// starts equal to the label, and render keeps the two in step.
QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    return button;
}
} // namespace

// The state is created in the initialiser list because the connections at the end and the first
// render need it. m_state is a QPointer, so the lambdas and render check it for null before using
// it.
ChannelPublishSheet::ChannelPublishSheet(FeedStore& feeds, QWidget* parent)
    : QDialog(parent)
    , m_state(feeds.makeChannelPublish(this)) {
    setWindowTitle(QStringLiteral("发布视频"));
    setMinimumSize(ChannelsStyle::Feed::kPublishMinW, ChannelsStyle::Feed::kPublishMinH);
    m_state->setReadCheck(&readCheckOnPool);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(S::kPad, S::kPad, S::kPad, S::kPad);
    column->setSpacing(S::kSpacing);

    auto* header = new QHBoxLayout;
    header->addWidget(makePlainLabel(QStringLiteral("发布视频"), 13, FontSizeUnit::pixel,
                                     QFont::DemiBold, Theme::text(), this));
    header->addStretch(1);
    m_close = W::textButton(QStringLiteral("关闭"), 13, QFont::Normal, Theme::primary(), this);
    // Closing does not stop a publish under way.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(QStringLiteral("标题"));
    m_title->setAccessibleName(QStringLiteral("标题"));
    column->addWidget(m_title);
    m_text = new QLineEdit(this);
    m_text->setPlaceholderText(QStringLiteral("描述（可选）"));
    m_text->setAccessibleName(QStringLiteral("描述（可选）"));
    column->addWidget(m_text);

    auto* files = new QHBoxLayout;
    files->setSpacing(S::kRowSpacing);
    m_videoButton = plainButton(QStringLiteral("选择视频"), this);
    connect(m_videoButton, &QPushButton::clicked, this, [this] { openPicker(Pick::video); });
    files->addWidget(m_videoButton);
    m_coverButton = plainButton(QStringLiteral("封面（可选）"), this);
    connect(m_coverButton, &QPushButton::clicked, this, [this] { openPicker(Pick::cover); });
    files->addWidget(m_coverButton);
    m_fileName = makePlainLabel(QString(), S::kFileNameSize, FontSizeUnit::pixel, QFont::Normal,
                                Theme::textSecondary(), this);
    // With an Ignored horizontal policy the label's width no longer follows a long file name, so
    // picking one cannot widen the dialog. The stretch factor of 1 gives the label whatever room
    // is left.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    files->addWidget(m_fileName, 1);
    column->addLayout(files);

    m_status = makePlainLabel(QString(), S::kStatusSize, FontSizeUnit::pixel, QFont::Normal,
                              Theme::textSecondary(), this);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    column->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_cancel = plainButton(QStringLiteral("取消"), this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_cancel);
    m_publish = W::prominentButton(QStringLiteral("发布"), this);
    // The task that publish returns is not awaited here, so the click returns at once. The state
    // reports progress and the end through its changed and published signals, which are connected
    // below.
    connect(m_publish, &QPushButton::clicked, this, [this] {
        if (m_state) [[maybe_unused]]
            auto task = m_state->publish();
    });
    bottom->addWidget(m_publish);
    column->addLayout(bottom);

    // textEdited fires only when the user types, not on setText. When render writes the state's
    // text back into these fields, it therefore does not loop back into the state.
    connect(m_title, &QLineEdit::textEdited, m_state.data(), &ChannelPublishState::setTitle);
    connect(m_text, &QLineEdit::textEdited, m_state.data(), &ChannelPublishState::setText);
    connect(m_state.data(), &ChannelPublishState::changed, this, &ChannelPublishSheet::render);
    // Apart from cancel and close, published is the only way the sheet closes itself.
    connect(m_state.data(), &ChannelPublishState::published, this, &QDialog::accept);
    render();
}

void ChannelPublishSheet::openPicker(Pick pick) {
    // Only one picker is open at a time. m_picker is a QPointer that clears when the dialog is
    // destroyed, so a second click is ignored until the deleteLater in finished has run.
    if (m_picker) return;
    auto* dialog = new QFileDialog(this);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_directory.isEmpty()) dialog->setDirectory(m_directory);
    if (pick == Pick::video) {
        dialog->setWindowTitle(QStringLiteral("选择视频"));
        dialog->setNameFilter(QStringLiteral(
            "视频 (*.mp4 *.mov *.m4v *.avi *.mkv *.webm *.mpg *.mpeg *.3gp *.wmv *.flv)"));
    } else {
        dialog->setWindowTitle(QStringLiteral("选择封面"));
        dialog->setNameFilter(QStringLiteral(
            "图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.heif *.tif *.tiff)"));
    }
    // Because the dialog is window-modal and shown with open(), it does not block this function;
    // the outcome arrives through finished.
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::finished, this, [this, dialog, pick](int result) {
        // Deletion is deferred rather than immediate because the lambda still reads the dialog's
        // selected files below.
        dialog->deleteLater();
        // Cancelled: the choice stays as it was.
        if (result != QDialog::Accepted || !m_state) return;
        const QStringList chosen = dialog->selectedFiles();
        // An empty selection becomes an empty path instead of calling first() on an empty list.
        const QString path = chosen.isEmpty() ? QString() : chosen.first();
        if (pick == Pick::video)
            m_state->setVideoPath(path);
        else
            m_state->setCoverPath(path);
    });
    m_picker = dialog;
    dialog->open();
}

void ChannelPublishSheet::render() {
    if (!m_state) return;
    // The text is written only when it differs, because setText would reset the cursor and
    // selection of a field the user is typing in.
    if (m_title->text() != m_state->title()) m_title->setText(m_state->title());
    if (m_text->text() != m_state->text()) m_text->setText(m_state->text());
    const bool hasVideo = !m_state->videoPath().isEmpty();
    m_videoButton->setText(hasVideo ? QStringLiteral("已选视频") : QStringLiteral("选择视频"));
    m_videoButton->setAccessibleName(m_videoButton->text());
    const bool hasCover = !m_state->coverPath().isEmpty();
    m_coverButton->setText(hasCover ? QStringLiteral("已选封面") : QStringLiteral("封面（可选）"));
    m_coverButton->setAccessibleName(m_coverButton->text());
    m_fileName->setVisible(hasVideo);
    m_fileName->setText(hasVideo ? QFileInfo(m_state->videoPath()).fileName() : QString());
    m_status->setVisible(!m_state->status().isEmpty());
    m_status->setText(m_state->status());
    // While a publish runs, cancel is disabled but close stays enabled. Whether the publish button
    // is enabled comes from canPublish alone.
    m_cancel->setEnabled(!m_state->publishing());
    m_publish->setText(m_state->publishing() ? QStringLiteral("发布中…") : QStringLiteral("发布"));
    m_publish->setAccessibleName(m_publish->text());
    m_publish->setEnabled(m_state->canPublish());
}

} // namespace kivo
