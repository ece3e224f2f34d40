#pragma once
// Handles of the program's asset files. Each holds its path below the asset
// bundle ("assets/svgs/add.svg"); the bundle serves it as ":/<path>".
#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

class QWidget;

namespace ui {
class SvgIcon;
class AssetImage;
class PaintedAnimation;
} // namespace ui

struct SvgImageOptions
{
    std::optional<QColor> colorFilter = std::nullopt; // drawn in this one colour (source-in)
    std::optional<int> height = std::nullopt;
    std::optional<int> width = std::nullopt;
};

struct AssetImageOptions
{
    std::optional<int> height = std::nullopt;
    std::optional<int> width = std::nullopt;
};

struct AnimOptions
{
    bool repeat = true;
    std::optional<int> width = std::nullopt;
};

class SvgGenImage
{
public:
    constexpr explicit SvgGenImage(const char *path) : m_path(path) {}
    QString path() const { return QString::fromLatin1(m_path); }
    QString resource() const { return QStringLiteral(":/") + path(); }

    using Options = SvgImageOptions;
    ui::SvgIcon *svg(const Options &options = {}, QWidget *parent = nullptr) const;
    // The picture as a pixmap, for widgets that paint it themselves.
    QPixmap pixmap(QSize size, std::optional<QColor> tint = {}, qreal dpr = 1.0) const;

private:
    const char *m_path;
};

class AssetGenImage
{
public:
    constexpr explicit AssetGenImage(const char *path) : m_path(path) {}
    QString path() const { return QString::fromLatin1(m_path); }
    QString resource() const { return QStringLiteral(":/") + path(); }

    using Options = AssetImageOptions;
    ui::AssetImage *image(const Options &options = {}, QWidget *parent = nullptr) const;
    QPixmap pixmap() const;

private:
    const char *m_path;
};

// An animation asset. Its picture is one of the program's own painted
// animations, chosen by the file's name.
class LottieGenAnim
{
public:
    constexpr explicit LottieGenAnim(const char *path) : m_path(path) {}
    QString path() const { return QString::fromLatin1(m_path); }
    QString name() const; // file name without folder and extension

    using Options = AnimOptions;
    ui::PaintedAnimation *anim(int height, const Options &options = {}, QWidget *parent = nullptr) const;

private:
    const char *m_path;
};
