// Inside of DCT_Node: each node mirrors one DCMTK object (data set, element, sequence or item)
// and adds what DCMTK does not keep: file positions and the frames of encapsulated pixel data.
#pragma once

#include "contracts/morvel32.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <memory>
#include <string>
#include <vector>

struct DCT_Node::Impl {
    DCT_Node* self = nullptr;
    NodeType type = dcDataSetNode;
    DcmObject* object = nullptr;         // owned by the root's file
    DcmItem* container = nullptr;        // data set, meta group or item holding an element
    std::unique_ptr<DcmFileFormat> file; // root only
    std::string sourcePath;              // root read from a file
    bool headerOnly = false;             // root read up to its Pixel Data only
    std::vector<std::unique_ptr<DCT_Node>> children; // elements in tag order, or items
    bool encapsulated = false;
    std::vector<std::vector<DCT_Fragment>> frames; // encapsulated pixel data, per frame

    // Makes the node of `impl` and mirrors the DCMTK tree below it.
    static DCT_Node* adopt(std::unique_ptr<Impl> impl);
    static DCT_Node* makeNode(NodeType type, DcmObject* object, DcmItem* container);
    static Impl& of(const DCT_Node& node) { return *node.impl_; }

    // Mirrors the DCMTK tree below this node (a root mirrors its meta group and its data set).
    void buildChildren();
    void addElementsOf(DcmItem* item);
    void linkChildren();
    DCT_Node* childByTag(unsigned short group, unsigned short element) const;
    DcmElement* element() const;
    bool isRoot() const { return file != nullptr; }
    void refreshLength();
};

// Makes a root that owns `file`; read from `sourcePath` when it is not empty.
DCT_Node* makeRootNode(std::unique_ptr<DcmFileFormat> file, const std::string& sourcePath);
