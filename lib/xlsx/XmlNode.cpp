/*
 * Keeps an XML part as a tree of nodes that can be searched, edited and written out again.
 * XmlDocument::Parse builds the tree through the recursive ParseChildren, the XmlNode methods work
 * on a node's attributes and direct children, and Serialize walks the tree with WriteNode. Names
 * stay qualified and xmlns declarations are ordinary attributes, so prefixes survive the trip,
 * while element lookups go by local name and work with whatever prefix the part uses. Pointers
 * handed out by lookups and inserts refer into a node's children and may dangle once that
 * container changes.
 */
#include "lib/xlsx/XmlNode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace QXlsx {
namespace Detail {

namespace {

// Package parts are shallow; the bound keeps the recursive parser and writer off a hostile depth.
constexpr int s_maximumDepth = 256;

// Also true for an empty text, so SameContent passes over empty text nodes too.
bool IsWhitespace(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Fills parent until its end tag, which is the successful return; the top-level call meets no such
// tag and finishes at the end of the document. On false *error is set, so error must not be null,
// which Parse takes care of.
bool ParseChildren(QXmlStreamReader &reader, XmlNode &parent, int depth, QString *error)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The root is met at depth 0, so 256 nested elements are accepted and the 257th, met
            // at depth 256, is refused.
            if (depth >= s_maximumDepth) {
                *error = QStringLiteral("XML nested too deeply");
                return false;
            }
            XmlNode child = XmlNode::Element(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                child.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            // The child is attached to its parent only after its whole content was read, so an
            // element that fails halfway is not added.
            if (!ParseChildren(reader, child, depth + 1, error))
                return false;
            parent.children.push_back(std::move(child));
            break;
        }
        case QXmlStreamReader::EndElement: return true;
        case QXmlStreamReader::Characters: {
            XmlNode child;
            // CDATA keeps its own kind so that WriteNode can write it back as CDATA and not as
            // escaped text.
            child.kind = reader.isCDATA() ? XmlNode::Kind::CData : XmlNode::Kind::Text;
            child.text = reader.text().toString();
            parent.children.push_back(std::move(child));
            break;
        }
        case QXmlStreamReader::Comment: {
            XmlNode child;
            child.kind = XmlNode::Kind::Comment;
            child.text = reader.text().toString();
            parent.children.push_back(std::move(child));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            XmlNode child;
            child.kind = XmlNode::Kind::ProcessingInstruction;
            child.name = reader.processingInstructionTarget().toString();
            child.text = reader.processingInstructionData().toString();
            parent.children.push_back(std::move(child));
            break;
        }
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("XML with a document type declaration");
            return false;
        case QXmlStreamReader::Invalid: *error = reader.errorString(); return false;
        default: break;
        }
    }
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

// Attributes go before children because the writer closes the start tag once content follows. The
// recursion is as deep as the tree: parsed trees are bounded by s_maximumDepth, but nodes added
// afterwards are not checked here.
void WriteNode(QXmlStreamWriter &writer, const XmlNode &node)
{
    switch (node.kind) {
    case XmlNode::Kind::Element:
        writer.writeStartElement(node.name);
        for (const auto &attribute : node.attributes)
            writer.writeAttribute(attribute.first, attribute.second);
        for (const XmlNode &child : node.children)
            WriteNode(writer, child);
        writer.writeEndElement();
        break;
    case XmlNode::Kind::Text: writer.writeCharacters(node.text); break;
    case XmlNode::Kind::CData: writer.writeCDATA(node.text); break;
    case XmlNode::Kind::Comment: writer.writeComment(node.text); break;
    case XmlNode::Kind::ProcessingInstruction: writer.writeProcessingInstruction(node.name, node.text); break;
    }
}

} // namespace

XmlNode XmlNode::Element(const QString &qualifiedName)
{
    XmlNode node;
    node.kind = Kind::Element;
    node.name = qualifiedName;
    return node;
}

XmlNode XmlNode::Text(const QString &text)
{
    XmlNode node;
    node.kind = Kind::Text;
    node.text = text;
    return node;
}

// "x:sheet" gives "sheet"; a name without a colon is returned whole.
QString XmlNode::LocalName() const
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XmlNode::Prefix() const
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon);
}

// Names a new child so that it lands in the same namespace as this node: for "x:sheets" and
// "sheet" the result is "x:sheet", for a plain "sheets" it is "sheet".
QString XmlNode::SameNamespaceName(const QString &localName) const
{
    const QString prefix = Prefix();
    return prefix.isEmpty() ? localName : prefix + QLatin1Char(':') + localName;
}

bool XmlNode::HasAttribute(const QString &qualifiedName) const
{
    return std::any_of(attributes.cbegin(), attributes.cend(),
                       [&](const auto &attribute) { return attribute.first == qualifiedName; });
}

// A missing attribute gives a null string, which compares equal to an empty value; HasAttribute
// tells the two apart.
QString XmlNode::Attribute(const QString &qualifiedName) const
{
    for (const auto &attribute : attributes) {
        if (attribute.first == qualifiedName)
            return attribute.second;
    }
    return QString();
}

// Finds an attribute by local name when the prefix is not known in advance. With id="1" and
// r:id="rId3", asking for "id" returns "rId3" and sets *qualifiedName to "r:id", as names without
// a prefix do not match. The first match wins; without one, *qualifiedName is left untouched.
// qualifiedName may be null.
QString XmlNode::PrefixedAttribute(const QString &localName, QString *qualifiedName) const
{
    for (const auto &attribute : attributes) {
        const int colon = attribute.first.indexOf(QLatin1Char(':'));
        // An "xmlns:id" declares a prefix that happens to be called "id" and must not pass for an
        // attribute of that name.
        if (colon > 0 && attribute.first.mid(colon + 1) == localName
            && attribute.first.left(colon) != QLatin1String("xmlns")) {
            if (qualifiedName)
                *qualifiedName = attribute.first;
            return attribute.second;
        }
    }
    return QString();
}

// An existing attribute keeps its position and only changes its value; a new one goes to the end.
void XmlNode::SetAttribute(const QString &qualifiedName, const QString &value)
{
    for (auto &attribute : attributes) {
        if (attribute.first == qualifiedName) {
            attribute.second = value;
            return;
        }
    }
    attributes.append({qualifiedName, value});
}

void XmlNode::RemoveAttribute(const QString &qualifiedName)
{
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [&](const auto &attribute) { return attribute.first == qualifiedName; }),
                     attributes.end());
}

// Returns the first match among the direct children; deeper levels are not searched.
XmlNode *XmlNode::Child(const QString &localName)
{
    for (XmlNode &child : children) {
        if (child.IsElement() && child.LocalName() == localName)
            return &child;
    }
    return nullptr;
}

// The cast lets both overloads share one search; it holds as long as the non-const overload
// changes nothing.
const XmlNode *XmlNode::Child(const QString &localName) const
{
    return const_cast<XmlNode *>(this)->Child(localName);
}

std::vector<XmlNode *> XmlNode::Children(const QString &localName)
{
    std::vector<XmlNode *> result;
    for (XmlNode &child : children) {
        if (child.IsElement() && child.LocalName() == localName)
            result.push_back(&child);
    }
    return result;
}

std::vector<const XmlNode *> XmlNode::Children(const QString &localName) const
{
    std::vector<const XmlNode *> result;
    for (const XmlNode &child : children) {
        if (child.IsElement() && child.LocalName() == localName)
            result.push_back(&child);
    }
    return result;
}

int XmlNode::CountChildren(const QString &localName) const
{
    return static_cast<int>(Children(localName).size());
}

// Text nodes between the removed elements stay, whitespace included.
void XmlNode::RemoveChildren(const QString &localName)
{
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [&](const XmlNode &child) { return child.IsElement() && child.LocalName() == localName; }),
        children.end());
}

// Places a child where a schema sequence wants it. With the order a, b, c and the children a, c, a
// new b has rank 1: a (0) is passed, c (2) is greater, so b goes before c. Siblings of equal rank
// are passed too, so a repeated element lands after its equals.
XmlNode *XmlNode::InsertInOrder(XmlNode child, const QStringList &order)
{
    // Read before the child is moved from. A name missing from the order has rank -1: such a child
    // is appended at the end, and such a sibling is passed over.
    const int rank = order.indexOf(child.LocalName());
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (!it->IsElement())
            continue;
        const int otherRank = order.indexOf(it->LocalName());
        // Returns at once, because the insertion can invalidate the iterators of this loop.
        if (rank >= 0 && otherRank > rank)
            return &*children.insert(it, std::move(child));
    }
    return Append(std::move(child));
}

XmlNode *XmlNode::Append(XmlNode child)
{
    children.push_back(std::move(child));
    return &children.back();
}

// Compares qualified names, so the same element under another prefix counts as different.
// Attribute order does not matter, child order does.
bool XmlNode::SameContent(const XmlNode &other) const
{
    if (kind != other.kind || name != other.name)
        return false;
    if (kind != Kind::Element)
        return text == other.text;
    if (attributes.size() != other.attributes.size())
        return false;
    for (const auto &attribute : attributes) {
        // HasAttribute is needed because a missing attribute would otherwise equal an empty one.
        if (!other.HasAttribute(attribute.first) || other.Attribute(attribute.first) != attribute.second)
            return false;
    }
    // Leaves out comments and whitespace-only text, so two differently indented copies compare
    // equal. This holds even where such text is an element's whole content.
    const auto significant = [](const XmlNode &node) {
        std::vector<const XmlNode *> result;
        for (const XmlNode &child : node.children) {
            if (child.kind == Kind::Comment || (child.kind == Kind::Text && IsWhitespace(child.text)))
                continue;
            result.push_back(&child);
        }
        return result;
    };
    const auto mine = significant(*this);
    const auto theirs = significant(other);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i]->SameContent(*theirs[i]))
            return false;
    }
    return true;
}

// root is assigned only after every check has passed, so a failed parse leaves the previous tree
// in place. error may be null.
bool XmlDocument::Parse(const QByteArray &data, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    QXmlStreamReader reader(data);
    // With namespace processing off, the reader reports xmlns declarations among the attributes;
    // PrefixOfNamespace, DeclareNamespace and RootNamespace depend on finding them there.
    reader.setNamespaceProcessing(false);
    XmlNode top;
    if (!ParseChildren(reader, top, 0, error))
        return false;
    const auto elements =
        std::count_if(top.children.cbegin(), top.children.cend(), [](const XmlNode &node) { return node.IsElement(); });
    if (elements != 1) {
        *error = QStringLiteral("XML without a single root element");
        return false;
    }
    for (XmlNode &node : top.children) {
        if (node.IsElement()) {
            // Only the root element is kept; comments and processing instructions beside it are
            // dropped and do not come back in Serialize.
            root = std::move(node);
            break;
        }
    }
    return true;
}

QByteArray XmlDocument::Serialize() const
{
    QByteArray data;
    QXmlStreamWriter writer(&data);
    // Indentation would add whitespace text to the part, while the whitespace that was read is
    // already in the tree as text nodes.
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    WriteNode(writer, root);
    writer.writeEndDocument();
    return data;
}

// Looks at declarations on the root only. A default declaration (plain "xmlns") has no prefix to
// return, so it gives the same empty result as an undeclared namespace.
QString XmlDocument::PrefixOfNamespace(const QString &namespaceUri) const
{
    for (const auto &attribute : root.attributes) {
        if (attribute.second != namespaceUri)
            continue;
        if (attribute.first.startsWith(QLatin1String("xmlns:")))
            return attribute.first.mid(6);
    }
    return QString();
}

// The result can differ from wantedPrefix, so names must be built with the returned prefix. An
// existing declaration is reused; otherwise a taken prefix gets a number: with "r" and "r1" bound
// to other namespaces, "r" leads to "r1" and then to "r2".
QString XmlDocument::DeclareNamespace(const QString &namespaceUri, const QString &wantedPrefix)
{
    const QString existing = PrefixOfNamespace(namespaceUri);
    if (!existing.isEmpty())
        return existing;
    QString prefix = wantedPrefix;
    for (int n = 1; root.HasAttribute(QStringLiteral("xmlns:") + prefix); ++n)
        prefix = wantedPrefix + QString::number(n);
    root.SetAttribute(QStringLiteral("xmlns:") + prefix, namespaceUri);
    return prefix;
}

// For a root "x:workbook" this reads "xmlns:x", for "workbook" it reads "xmlns"; without that
// declaration the result is a null string.
QString XmlDocument::RootNamespace() const
{
    const QString prefix = root.Prefix();
    return root.Attribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix);
}

} // namespace Detail
} // namespace QXlsx
