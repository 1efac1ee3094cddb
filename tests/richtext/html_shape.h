/*
 * Prints parsed HTML trees as one line of text, so that two parses can be compared as strings and
 * a mismatch can be read in the test output. Both functions walk the nodes in order and call
 * themselves for the children of an element; the second also tells apart elements of the same name
 * in different namespaces.
 */
#pragma once

#include "app/editor/native/codec/html_tree.h"

#include <QString>

namespace zidurez::testing {

// A compact text of a tree for comparisons: elements with attributes, texts and comments.
inline QString shape(const HNodes &nodes) {
    QString out;
    for (const auto &n : nodes) {
        switch (n->kind()) {
        case HNodeKind::text: out += "\"" + static_cast<const HText *>(n.get())->text + "\""; break;
        case HNodeKind::comment: out += "!" + static_cast<const HComment *>(n.get())->data; break;
        case HNodeKind::element: {
            const auto *e = static_cast<const HElement *>(n.get());
            out += e->tag;
            for (const auto &[k, v] : e->attrs)
                out += " " + k + "=" + v;
            // The brackets are written even without children, so an empty br prints as "br()" and
            // nesting stays visible.
            out += "(" + shape(e->nodes) + ")";
            break;
        }
        }
    }
    return out;
}

// As shape, with the namespace of each SVG and MathML element.
inline QString shapeWithNamespaces(const HNodes &nodes) {
    QString out;
    for (const auto &n : nodes) {
        switch (n->kind()) {
        case HNodeKind::text: out += "\"" + static_cast<const HText *>(n.get())->text + "\""; break;
        case HNodeKind::comment: out += "!" + static_cast<const HComment *>(n.get())->data; break;
        case HNodeKind::element: {
            const auto *e = static_cast<const HElement *>(n.get());
            // An element of another namespace, such as HTML, gets no prefix: an svg element
            // holding an HTML p prints as "svg:svg(p())".
            out += e->ns == HNamespace::svg ? "svg:" : e->ns == HNamespace::mathml ? "math:" : "";
            out += e->tag;
            for (const auto &[k, v] : e->attrs)
                out += " " + k + "=" + v;
            out += "(" + shapeWithNamespaces(e->nodes) + ")";
            break;
        }
        }
    }
    return out;
}

} // namespace zidurez::testing
