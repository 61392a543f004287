-- A pandoc filter for the manual pages: a comment such as
--   <!-- q7c options -->
-- standing alone in a page is replaced by the table that follows the same
-- comment in docs/tools.md, as a list of definitions. So an option or a
-- status is written once, in docs/tools.md, and the pages cannot drift.
--
-- The first column of a row is the term; the next column whose header is
-- not "default" is the definition; a "default" column adds "(default: X)",
-- and any further column a paragraph of its own headed by its header.

local tools_md = pandoc.path.join({pandoc.path.directory(PANDOC_SCRIPT_FILE), '..', 'tools.md'})

local function marker_of(block)
  if block.t ~= 'RawBlock' or block.format ~= 'html' then return nil end
  return block.text:match('^<!%-%-%s*(.-)%s*%-%->%s*$')
end

local function read_tables()
  local file = assert(io.open(tools_md, 'r'))
  local document = pandoc.read(file:read('a'), 'markdown')
  file:close()
  local tables, pending = {}, nil
  for _, block in ipairs(document.blocks) do
    local marker = marker_of(block)
    if marker then
      pending = marker
    elseif pending then
      if block.t == 'Table' then tables[pending] = block end
      pending = nil
    end
  end
  return tables
end

-- A table cell as inlines: its links become their text (they point into
-- docs/), code stays code.
local function inlines_of(cell)
  local inlines = pandoc.utils.blocks_to_inlines(cell.contents)
  return pandoc.Inlines(inlines):walk({ Link = function(link) return link.content end })
end

-- A term in the style of a manual page: code in bold.
local function term_of(cell)
  return inlines_of(cell):walk({ Code = function(code) return pandoc.Strong((code.text:gsub('\\|', '|'))) end })
end

local function is_empty(inlines) return #inlines == 0 end

local function definitions_of(tbl)
  local headers = {}
  for i, cell in ipairs(tbl.head.rows[1].cells) do
    headers[i] = pandoc.utils.stringify(cell.contents):lower()
  end
  local items = {}
  for _, body in ipairs(tbl.bodies) do
    for _, row in ipairs(body.body) do
      local main, extra, default = nil, {}, nil
      for i = 2, #row.cells do
        local text = inlines_of(row.cells[i])
        if headers[i] == 'default' then
          if not is_empty(text) then default = text end
        elseif main == nil then
          main = text
        elseif not is_empty(text) then
          local heading = headers[i]:gsub('^%l', string.upper)
          local paragraph = pandoc.Inlines({ pandoc.Str(heading .. ':'), pandoc.Space() })
          paragraph:extend(text)
          table.insert(extra, pandoc.Para(paragraph))
        end
      end
      main = main or pandoc.Inlines({})
      if default then
        main:extend({ pandoc.Space(), pandoc.Str('(default:'), pandoc.Space() })
        main:extend(default)
        main:insert(pandoc.Str(')'))
      end
      local definition = { pandoc.Para(main) }
      for _, paragraph in ipairs(extra) do table.insert(definition, paragraph) end
      table.insert(items, { term_of(row.cells[1]), { definition } })
    end
  end
  return pandoc.DefinitionList(items)
end

local tables = nil

function RawBlock(block)
  local marker = marker_of(block)
  if not marker then return nil end
  tables = tables or read_tables()
  local tbl = tables[marker]
  if not tbl then
    error('docs/tools.md has no table after <!-- ' .. marker .. ' -->')
  end
  return definitions_of(tbl)
end
