/*
 * Paints the path in two passes, fill first and stroke second, so the outline lies on top of the
 * fill. An empty path draws nothing.
 */
#include "ui/ShapeLayer.h"

#include "ui/GraphicsContext.h"

namespace ui {

void ShapeLayer::drawContents(GraphicsContext& ctx) {
    if (path_.isEmpty()) return;
    if (fillColor_ && fillColor_->a > 0) {
        ctx.saveGState();
        ctx.setFillColor(*fillColor_);
        ctx.beginPath();
        ctx.addPath(path_);
        if (evenOdd_) ctx.eoFillPath();
        else ctx.fillPath();
        ctx.restoreGState();
    }
    // The colour and width go in as arguments, so this pass does not depend on the state restored
    // above.
    if (strokeColor_ && strokeColor_->a > 0 && lineWidth_ > 0) ctx.strokePath(path_, *strokeColor_, lineWidth_);
}

}  // namespace ui
