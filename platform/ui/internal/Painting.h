#pragma once
// Internal: the pieces of painting shared by views and free-standing layers.

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/View.h"

namespace ui::internal {

// Where content of `content` size goes in `bounds` for a content mode.
Rect contentModeRect(ContentMode mode, Size content, const Rect& bounds);
Rect gravityRect(ContentsGravity gravity, Size content, const Rect& bounds);

// The layer's own painting in its own coordinates (bounds space).
void paintLayerShadow(GraphicsContext& ctx, const Layer& layer);
void clipToLayer(GraphicsContext& ctx, const Layer& layer);
void paintLayerBackground(GraphicsContext& ctx, const Layer& layer);
void paintLayerContents(GraphicsContext& ctx, Layer& layer);
void paintSublayers(GraphicsContext& ctx, const Layer& layer);
void paintLayerBorder(GraphicsContext& ctx, const Layer& layer);

}  // namespace ui::internal
