// The tree side of DCT_Node: construction, mirroring the DCMTK tree, lookup and insertion.
#include "node_impl.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvr.h>

#include <algorithm>

// Takes ownership of an Impl that is already filled in; the destructor deletes it. The
// back-pointer self lets Impl methods such as refreshLength write the public fields, such as
// valueLength, of the node that owns them.
DCT_Node::DCT_Node(Impl* impl) : impl_(impl) {
    impl_->self = this;
}

// The six arguments are unnamed and unused. The node owns a fresh, empty DcmFileFormat, and object
// points at that file's data set, so the node starts with no children.
DCT_Node::DCT_Node(NodeType, EndianType, unsigned short, unsigned short, unsigned char,
                   unsigned int)
    : impl_(new Impl) {
    impl_->self = this;
    impl_->file = std::make_unique<DcmFileFormat>();
    impl_->object = impl_->file->getDataset();
}

DCT_Node::~DCT_Node() {
    // Children first: they point into the DCMTK tree that the root's file owns.
    impl_->children.clear();
    delete impl_;
}

// Creates the public node first and only then mirrors the DCMTK subtree. buildChildren calls
// makeNode, which calls adopt again, so one call builds the whole tree below. refreshLength has to
// run after the node exists because it writes through self.
DCT_Node* DCT_Node::Impl::adopt(std::unique_ptr<Impl> impl) {
    auto* node = new DCT_Node(impl.release());
    node->impl_->buildChildren();
    node->impl_->refreshLength();
    return node;
}

// container is the item that holds the element. Sequence items get nullptr here, and GetGroup and
// GetElement rely on that to report 0 for them.
DCT_Node* DCT_Node::Impl::makeNode(NodeType type, DcmObject* object, DcmItem* container) {
    auto impl = std::make_unique<Impl>();
    impl->type = type;
    impl->object = object;
    impl->container = container;
    return adopt(std::move(impl));
}

DCT_Node* makeRootNode(std::unique_ptr<DcmFileFormat> file, const std::string& sourcePath) {
    auto impl = std::make_unique<DCT_Node::Impl>();
    // The data set pointer is taken before the file is moved into impl. Moving the unique_ptr
    // leaves the DcmFileFormat where it is, so the pointer stays valid.
    impl->object = file->getDataset();
    impl->file = std::move(file);
    impl->sourcePath = sourcePath;
    return DCT_Node::Impl::adopt(std::move(impl));
}

// Children are taken in turn from the container's cursor: asking for them by index walks the
// list from its head each time, which made a DICOMDIR of 50,000 records take a minute to open.
void DCT_Node::Impl::addElementsOf(DcmItem* item) {
    // Adds to the existing capacity rather than replacing it, because a root calls this twice:
    // once for the meta header and once for the data set.
    children.reserve(children.size() + item->card());
    for (DcmObject* object = item->nextInContainer(nullptr); object;
         object = item->nextInContainer(object)) {
        // Everything an item holds is an element, so the cast is sound. A sequence element becomes
        // a dcSequenceNode, whose own children are then built recursively.
        auto* element = static_cast<DcmElement*>(object);
        const bool sequence = element->ident() == EVR_SQ;
        children.emplace_back(makeNode(sequence ? dcSequenceNode : dcElementNode, element, item));
    }
}

void DCT_Node::Impl::buildChildren() {
    // Rebuilds from scratch, so calling it again does not duplicate nodes. Element nodes fall
    // through every branch and end with no children.
    children.clear();
    if (isRoot()) {
        // Meta header elements (group 0002) come before the data set's elements, which keeps the
        // root's children in tag order.
        addElementsOf(file->getMetaInfo());
        addElementsOf(file->getDataset());
    } else if (type == dcItemNode) {
        addElementsOf(static_cast<DcmItem*>(object));
    } else if (type == dcSequenceNode) {
        auto* sequence = static_cast<DcmSequenceOfItems*>(object);
        children.reserve(sequence->card());
        for (DcmObject* item = sequence->nextInContainer(nullptr); item;
             item = sequence->nextInContainer(item)) {
            // An item has no container, so its group and element read as 0.
            children.emplace_back(makeNode(dcItemNode, item, nullptr));
        }
    }
    // nextSibling holds raw pointers to the nodes in children. It has to be relinked after every
    // change to the vector.
    linkChildren();
}

void DCT_Node::Impl::linkChildren() {
    for (size_t i = 0; i < children.size(); ++i) {
        // With three children the links run 0 to 1, 1 to 2, and 2 to nullptr.
        children[i]->nextSibling = i + 1 < children.size() ? children[i + 1].get() : nullptr;
    }
}

void DCT_Node::Impl::refreshLength() {
    if (isRoot()) {
        // A root has no length of its own.
        self->valueLength = 0;
    } else if (type == dcElementNode) {
        // A text of even length is what DCMTK would count; asking DCMTK converts (or, for a
        // value left in the file, reads) the text first, for every element of every file.
        auto* e = static_cast<DcmElement*>(object);
        const Uint32 stored = e->getLengthField();
        // Example: "Odd^Len " stored with its pad has a length field of 8, which is kept as it is.
        // "Odd^Len" stored as 7 bytes falls to getLength, which counts it as 8 (the odd-length
        // test relies on this).
        self->valueLength = e->isaString() && stored % 2 == 0 ? stored : e->getLength();
    } else {
        // Sequences and items are measured as if encoded explicit little endian with explicit
        // lengths, whatever the file's own transfer syntax.
        self->valueLength = object->getLength(EXS_LittleEndianExplicit, EET_ExplicitLength);
    }
}

DcmElement* DCT_Node::Impl::element() const {
    return type == dcElementNode ? static_cast<DcmElement*>(object) : nullptr;
}

DCT_Node* DCT_Node::Impl::childByTag(unsigned short group, unsigned short element) const {
    // Sequences and elements have no tagged children, so a lookup on them always yields nullptr.
    if (type != dcDataSetNode && type != dcItemNode) {
        return nullptr;
    }
    // Every child of a data set or item is an element: its tag is its DCMTK object's.
    const DcmTagKey key(group, element);
    // A linear scan that returns the first child with the tag.
    for (const auto& child : children) {
        if (child->impl_->object->getTag() == key) {
            return child.get();
        }
    }
    return nullptr;
}

DCT_Node* DCT_Node::FindNode(ElementIdType id) const {
    unsigned short group = 0;
    unsigned short element = 0;
    // An id that gives no tag yields nullptr without any search.
    return dcGetElementTag(id, &group, &element) ? FindNode(group, element) : nullptr;
}

DCT_Node* DCT_Node::FindNode(unsigned short group, unsigned short element) const {
    return impl_->childByTag(group, element);
}

DCT_Node* DCT_Node::SeqGetHead() const {
    return impl_->type == dcSequenceNode ? GetFirstChild() : nullptr;
}

DCT_Node* DCT_Node::GetFirstChild() const {
    return impl_->children.empty() ? nullptr : impl_->children.front().get();
}

unsigned short DCT_Node::GetGroup() const {
    // Roots and sequence items have no container and report 0.
    return impl_->container ? impl_->object->getGTag() : 0;
}

unsigned short DCT_Node::GetElement() const {
    return impl_->container ? impl_->object->getETag() : 0;
}

NodeType DCT_Node::GetNodeType() const {
    return impl_->type;
}

const char* DCT_Node::GetVR() const {
    const NodeType type = impl_->type;
    // Roots and items have no VR and yield an empty string.
    return type == dcElementNode || type == dcSequenceNode
               ? DcmVR(impl_->object->getVR()).getVRName()
               : "";
}

DCT_Node* DCT_Node::InsertNode(ElementIdType id, void* data, unsigned length) {
    unsigned short group = 0;
    unsigned short element = 0;
    return dcGetElementTag(id, &group, &element) ? InsertNode(group, element, data, length)
                                                 : nullptr;
}

DCT_Node* DCT_Node::InsertNode(unsigned short group, unsigned short element, void* data,
                               unsigned length) {
    if (impl_->type != dcDataSetNode && impl_->type != dcItemNode) {
        return nullptr;
    }
    // An existing tag is not duplicated; its value is replaced instead. If that replacement fails,
    // the call returns nullptr.
    if (DCT_Node* existing = impl_->childByTag(group, element)) {
        return existing->SetValue(data, length) ? existing : nullptr;
    }
    DcmItem* target = static_cast<DcmItem*>(impl_->object);
    // Group 0002 on a root goes into the meta header rather than the data set. The item that
    // receives the element is also recorded as the new node's container.
    if (impl_->isRoot() && group == 0x0002) {
        target = impl_->file->getMetaInfo();
    }
    DcmElement* created = DcmItem::newDicomElement(DcmTagKey(group, element));
    // A null result leaves the tree unchanged.
    if (!created) {
        return nullptr;
    }
    if (target->insert(created).bad()) {
        // The item did not take the element, so it is deleted here.
        delete created;
        return nullptr;
    }
    const NodeType type = created->ident() == EVR_SQ ? dcSequenceNode : dcElementNode;
    std::unique_ptr<DCT_Node> node(Impl::makeNode(type, created, target));
    // The new node is dropped first because it points at created. Then the element is taken back
    // out of the item and deleted, so a failed insert leaves no trace. For example, Rows given 3
    // bytes is not found afterwards.
    if (!node->SetValue(data, length)) {
        node.reset();
        delete target->remove(created);
        return nullptr;
    }
    auto& children = impl_->children;
    // Keeps children sorted by (group, element): the new node goes in front of the first larger
    // tag. For example, with 0008,0060 and 0010,0020 present, inserting 0010,0010 lands between
    // them.
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& child) {
        return child->GetGroup() > group ||
               (child->GetGroup() == group && child->GetElement() > element);
    });
    DCT_Node* inserted = children.insert(at, std::move(node))->get();
    // The insert shifted the later nodes, so the sibling chain is rebuilt.
    impl_->linkChildren();
    return inserted;
}
