// Everything a host needs: #include "ZQMap.h".
#pragma once

#include "AlignType.h"
#include "CriticalSection.h"
#include "Graphics.h"
#include "PixelBuffer.h"
#include "ZQCommonFun.h"
#include "ZQFont.h"
#include "ZQPlatform.h"
#include "ZQPoint.h"
#include "ZQPointDouble.h"
#include "ZQRect.h"
#include "ZQRectDouble.h"
#include "ZQTrunc.h"

#include "DisplayElementBase.h"
#include "MapElementFactory.h"
#include "MapObject.h"
#include "MapRender.h"
#include "MapRender2D.h"
#include "MapRender3D.h"
#include "MapView.h"
#include "Matrix3D.h"
