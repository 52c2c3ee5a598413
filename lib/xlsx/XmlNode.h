#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace QXlsx {
namespace Detail {

// A small XML tree for the package parts that are edited in place (workbook, relationships, content
// types, styles). Names are kept as written, prefixes included, and namespace declarations stay
// ordinary attributes, so that a part written back keeps its prefixes and everything the layer does
// not touch.
struct XmlNode
{
    enum class Kind
    {
        Element,
        Text,
        CData,
        Comment,
        ProcessingInstruction
    };

    Kind kind = Kind::Element;
    QString name; // qualified element name, or the target of a processing instruction
    QString text; // text, comment or processing-instruction data
    QList<QPair<QString, QString>> attributes;
    std::vector<XmlNode> children;

    static XmlNode Element(const QString &qualifiedName);
    static XmlNode Text(const QString &text);

    bool IsElement() const { return kind == Kind::Element; }
    QString LocalName() const;
    QString Prefix() const;
    // The qualified name of a sibling element of this one's namespace prefix: "x:sheet" for "x:sheets".
    QString SameNamespaceName(const QString &localName) const;

    bool HasAttribute(const QString &qualifiedName) const;
    QString Attribute(const QString &qualifiedName) const;
    // The value of the attribute with that local name and any prefix (for example "r:id").
    QString PrefixedAttribute(const QString &localName, QString *qualifiedName = nullptr) const;
    void SetAttribute(const QString &qualifiedName, const QString &value);
    void RemoveAttribute(const QString &qualifiedName);

    XmlNode *Child(const QString &localName);
    const XmlNode *Child(const QString &localName) const;
    // Element children with that local name, in document order.
    std::vector<XmlNode *> Children(const QString &localName);
    std::vector<const XmlNode *> Children(const QString &localName) const;
    int CountChildren(const QString &localName) const;
    void RemoveChildren(const QString &localName);
    // Inserts the element among this one's children before the first child whose local name comes
    // later in order (the element order a schema fixes); appends it when none does.
    XmlNode *InsertInOrder(XmlNode child, const QStringList &order);
    XmlNode *Append(XmlNode child);

    // Equal elements: same names, same attributes in any order, equal element and text children,
    // whitespace between elements ignored.
    bool SameContent(const XmlNode &other) const;
};

struct XmlDocument
{
    XmlNode root;

    // Refuses documents with a DTD, nesting deeper than a bound, or not well formed.
    bool Parse(const QByteArray &data, QString *error);
    QByteArray Serialize() const;
    // The prefix under which the root element declares the namespace, or a null string.
    QString PrefixOfNamespace(const QString &namespaceUri) const;
    // Declares the namespace on the root under a free prefix near the wanted one, unless declared.
    QString DeclareNamespace(const QString &namespaceUri, const QString &wantedPrefix);
    // The namespace of the root element (its default or prefixed declaration).
    QString RootNamespace() const;
};

} // namespace Detail
} // namespace QXlsx
