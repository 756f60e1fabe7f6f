#include "processing/Octree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/MemoryBlocks.h"
#include "platform/memory/MacMemory.h"

namespace {

constexpr int kTreeDepth = 6;
constexpr int kNodesPerBlock = 1024;
// Leaves kept while the pixels are sorted in; the tree is then pruned to the
// colours asked for by the cheapest merges. Reducing straight to a small
// palette while sorting merges whole branches early, by the order the
// pixels arrive in, and leaves far fewer colours than asked.
constexpr SInt32 kWorkingLeaves = 1024;

struct Node {
    SInt32 level = 0;
    bool leaf = false;
    UInt8 index = 0;
    UInt32 count = 0;
    UInt64 through = 0;  // pixels sorted through this node
    // 64-bit sums: a leaf of a large image (over 16 million pixels) would
    // overflow 32 bits.
    UInt64 red = 0, green = 0, blue = 0;
    Node* child[8] = {};
    Node* nextReducible = nullptr;
};

// The quantiser's state, fresh for every call. Nodes come from blocks of
// the Memory Manager; released nodes are reused.
class Tree {
public:
    ~Tree() {
        for (Ptr b : blocks_) DisposePtr(b);
    }
    bool failed() const { return failed_; }

    bool Start() {
        root_ = Make(0);
        return root_ != nullptr;
    }

    void Insert(UInt8 r, UInt8 g, UInt8 b) {
        Node* n = root_;
        while (!n->leaf) {
            ++n->through;
            const int bit = 7 - n->level;
            const int i = (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
            if (!n->child[i]) {
                n->child[i] = Make(n->level + 1);
                if (!n->child[i]) return;
            }
            n = n->child[i];
        }
        ++n->count;
        n->red += r, n->green += g, n->blue += b;
    }

    // While there are more leaves than `limit`, merges a node of the deepest
    // level that has any into one leaf.
    void Reduce(SInt32 limit) {
        while (leaves_ > limit) {
            int level = leafLevel_ - 1;
            while (level > 0 && !reducible_[std::size_t(level)]) --level;
            if (!reducible_[std::size_t(level)]) return;  // the root is a leaf already
            leafLevel_ = level + 1;
            // Of that level's nodes the one holding the fewest pixels is
            // merged: merging the newest instead spends the palette on
            // whichever colours came last.
            Node** at = &reducible_[std::size_t(level)];
            for (Node** p = at; *p; p = &(*p)->nextReducible)
                if ((*p)->through < (*at)->through) at = p;
            Merge(*at);
        }
    }

    // Down to `maxColours` leaves, one leaf at a time, by the merge that
    // costs the least: of two leaves under the same node, the pair whose
    // union adds the least squared error (weighted by their pixels). A node
    // left with a single leaf becomes that leaf.
    void Prune(SInt32 maxColours) {
        Collapse(root_);
        while (leaves_ > maxColours) {
            Pair best;
            Cheapest(root_, best);
            if (!best.parent) return;
            Node*& keep = best.parent->child[best.a];
            Node*& gone = best.parent->child[best.b];
            keep->count += gone->count;
            keep->red += gone->red, keep->green += gone->green, keep->blue += gone->blue;
            Release(gone);
            gone = nullptr;
            --leaves_;
            Collapse(root_);
        }
    }

    // Depth first, children in index order; answers the entries written.
    SInt32 Write(UInt8* palette) const {
        SInt32 next = 0;
        Walk(root_, palette, next);
        return next;
    }

private:
    Node* Make(SInt32 level) {
        Node* n = free_;
        if (n) {
            free_ = n->nextReducible;
        } else {
            if (used_ == kNodesPerBlock || blocks_.empty()) {
                Ptr block = NewPtr(Size(sizeof(Node)) * kNodesPerBlock);
                if (!block) {
                    failed_ = true;
                    return nullptr;
                }
                blocks_.push_back(block);
                used_ = 0;
            }
            n = reinterpret_cast<Node*>(blocks_.back()) + used_++;
        }
        n = new (n) Node{};
        n->level = level;
        if (level == leafLevel_) {
            n->leaf = true;
            ++leaves_;
        } else {
            n->nextReducible = reducible_[std::size_t(level)];
            reducible_[std::size_t(level)] = n;
        }
        return n;
    }

    // Takes the node off its level's list and makes it one leaf holding its
    // children's pixels.
    void Merge(Node* n) {
        for (Node** p = &reducible_[std::size_t(n->level)]; *p; p = &(*p)->nextReducible)
            if (*p == n) {
                *p = n->nextReducible;
                break;
            }
        n->nextReducible = nullptr;
        int children = 0;
        for (Node*& c : n->child) {
            if (!c) continue;
            n->count += c->count;
            n->red += c->red, n->green += c->green, n->blue += c->blue;
            Release(c);
            c = nullptr;
            ++children;
        }
        n->leaf = true;
        leaves_ = leaves_ - children + 1;
    }

    struct Pair {
        Node* parent = nullptr;
        int a = 0, b = 0;
        double cost = 0;
    };

    static void Cheapest(Node* n, Pair& best) {
        if (n->leaf) return;
        for (int i = 0; i < 8; ++i) {
            Node* c = n->child[i];
            if (!c) continue;
            if (!c->leaf) {
                Cheapest(c, best);
                continue;
            }
            for (int j = i + 1; j < 8; ++j) {
                Node* d = n->child[j];
                if (!d || !d->leaf || c->count == 0 || d->count == 0) continue;
                const double kc = double(c->count), kd = double(d->count);
                const double dr = double(c->red) / kc - double(d->red) / kd;
                const double dg = double(c->green) / kc - double(d->green) / kd;
                const double db = double(c->blue) / kc - double(d->blue) / kd;
                const double e = kc * kd / (kc + kd) * (dr * dr + dg * dg + db * db);
                if (!best.parent || e < best.cost) best = Pair{n, i, j, e};
            }
        }
    }

    // A node whose only child is a leaf takes that leaf's place.
    void Collapse(Node* n) {
        if (n->leaf) return;
        int children = 0;
        Node* only = nullptr;
        for (Node* c : n->child)
            if (c) {
                Collapse(c);
                ++children;
                only = c;
            }
        if (children != 1 || !only->leaf || n == root_) return;
        for (Node** p = &reducible_[std::size_t(n->level)]; *p; p = &(*p)->nextReducible)
            if (*p == n) {
                *p = n->nextReducible;
                break;
            }
        n->nextReducible = nullptr;
        n->count = only->count;
        n->red = only->red, n->green = only->green, n->blue = only->blue;
        for (Node*& c : n->child) c = nullptr;
        Release(only);
        n->leaf = true;
    }

    void Release(Node* n) {
        n->nextReducible = free_;
        free_ = n;
    }

    static void Walk(Node* n, UInt8* palette, SInt32& next) {
        if (n->leaf) {
            if (n->count == 0 || next >= 256) return;
            n->index = UInt8(next);
            UInt8* e = palette + 3 * next++;
            e[0] = UInt8(n->red / n->count), e[1] = UInt8(n->green / n->count), e[2] = UInt8(n->blue / n->count);
            return;
        }
        for (Node* c : n->child)
            if (c) Walk(c, palette, next);
    }

    Node* root_ = nullptr;
    int leafLevel_ = kTreeDepth;
    SInt32 leaves_ = 0;
    std::array<Node*, kTreeDepth + 1> reducible_{};
    Node* free_ = nullptr;
    std::vector<Ptr> blocks_;
    int used_ = 0;
    bool failed_ = false;
};

}  // namespace

SInt32 PrvOctreeQuantize(const UInt8* pixels, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* palette,
                         SInt32 maxColours, OSErr* status) {
    if (status) *status = noErr;
    if (!pixels || !palette || width <= 0 || height <= 0 || rowBytes < 4 * width) {
        if (status) *status = paramErr;
        return 0;
    }
    // At least one colour: a tree reduced to nothing has no palette.
    maxColours = std::clamp<SInt32>(maxColours, 1, 256);
    Tree tree;
    if (tree.Start()) {
        for (SInt32 y = 0; y < height && !tree.failed(); ++y) {
            const UInt8* p = pixels + std::size_t(rowBytes) * std::size_t(y);
            for (SInt32 x = 0; x < width && !tree.failed(); ++x, p += 4) {
                tree.Insert(p[1], p[2], p[3]);
                tree.Reduce(std::max(maxColours, kWorkingLeaves));
            }
        }
        tree.Prune(maxColours);
    }
    if (tree.failed()) {
        if (status) *status = memFullErr;
        return -1;
    }
    std::array<UInt8, 768> table{};
    const SInt32 n = tree.Write(table.data());
    std::memcpy(palette, table.data(), std::size_t(3 * n));
    return n;
}

bool Octreepalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, SInt32 maxColours,
                   SInt32 kind) {
    OSErr status = noErr;
    PrvOctreeQuantize(reinterpret_cast<const UInt8*>(base), width, height, rowBytes, table, maxColours, &status);
    if (status == memFullErr) {
        Keinspeicher(SInt32(sizeof(Node)) * kNodesPerBlock, 0, 0, 0, kind);
        return false;
    }
    return status == noErr;
}
